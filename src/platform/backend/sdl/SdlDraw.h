#pragma once
// The presenter's draw path: a draw list's items onto the SDL renderer
// (textured quads and meshes, text, the clip stack), with the textures of
// SdlTextures. Main thread.

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "backend/sdl/SdlTextures.h"
#include "render/DrawList.h"

namespace engine {

/// The size in pixels that drawing addresses: the logical size when the
/// window letterboxes the picture into it, else the output's (or the target
/// texture's). 0 when the renderer has none.
void RenderSize(SDL_Renderer* renderer, int& w, int& h);

SDL_Color ToSdl(Color c);

class SdlDrawer {
  public:
    /// `renderer` and `textures` are not owned and must outlive the drawer.
    /// `copyStretched`: upright pictures drawn at another size or facing are
    /// copied from a texture made at that size (the software renderer's).
    SdlDrawer(SDL_Renderer* renderer, SdlTextures& textures, const SdlPresenterSettings& settings,
              bool copyStretched);

    /// False when SDL2_ttf did not start: text then draws nothing.
    void SetTextReady(bool ready) { m_TextReady = ready; }

    /// The output's size, blending and no clip: where every pass of items starts.
    void BeginDrawing();
    /// Items [begin, end) of `list` with the clip stack as it stands, but those
    /// `skip` marks.
    void DrawRange(const DrawList& list, std::size_t begin, std::size_t end,
                   const std::vector<char>* skip = nullptr);
    /// Empties the clip stack.
    void EndDrawing();
    /// Begin, every item, end.
    void DrawItems(const DrawList& list);
    /// The items `skip` leaves, with all they draw cut to `area` (clips of
    /// the list nest inside it).
    void DrawWithin(const DrawList& list, const SDL_Rect& area, const std::vector<char>& skip);

    /// Where an item's pixels can go on the screen (w < 0: nowhere), for an
    /// output of the size last begun or given to UseOutputSize.
    SDL_FRect Bounds(const DrawItem& item, const Affine& m);
    void UseOutputSize(int w, int h);

  private:
    SDL_FPoint ToScreen(const Affine& m, Vector2 p) const;
    void FlushGeometry(SDL_Texture* texture);
    void DrawTextured(const DrawItem& item, const Affine& m, const std::vector<DrawVertex>& vs,
                      const std::vector<int>& idx, Rect localBounds, Rect uvBounds,
                      bool wholeQuad = false);
    void CopyUpright(const DrawItem& item, const Affine& m, const std::vector<DrawVertex>& vs,
                     const TextureLru::Entry& e, Rect spr, float picW, float picH,
                     bool wholePixels = false);
    void DrawQuad(const DrawItem& item, const Affine& m);
    void DrawMesh(const DrawItem& item, const Affine& m);
    /// Draws the text, or with `box` only grows it by where the text's pixels go.
    void DrawText(const DrawItem& item, const Affine& m, SDL_FRect* box = nullptr);
    void PushClip(const DrawItem& item, const Affine& m);
    void PopClip();
    void ApplyClip();

    SDL_Renderer* m_Renderer;
    SdlTextures& m_Textures;
    const SdlPresenterSettings& m_Settings;
    bool m_CopyStretched;
    bool m_TextReady = false;
    int m_OutW = 0, m_OutH = 0;
    std::vector<SDL_Rect> m_Clips;
    std::size_t m_ClipBase = 0;  ///< clips under the list's own (a damaged rect)
    std::vector<SDL_Vertex> m_Verts;
    std::vector<int> m_Indices;
};

}  // namespace engine
