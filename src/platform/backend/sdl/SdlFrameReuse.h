#pragma once
// The window's frame drawn with what the last one left: a frame like the last
// is not drawn at all; on the software renderer the still start of the list
// is kept in a texture and copied, and only the rects that changed are drawn
// again, so the pixels are those of drawing every item. Main thread.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/sdl/SdlDraw.h"
#include "backend/sdl/SdlPresenter.h"

namespace engine {

/// What decides an item's pixels, held past the frame that made it (the
/// sprite by its file and region, since the sprite itself may be gone).
struct ItemKey {
    DrawItemKind kind = DrawItemKind::Quad;
    Affine m;
    Color color;
    Rect rect;
    bool hasSprite = false;
    std::string texturePath;
    Rect spriteRect;
    std::vector<DrawVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::string text;
    std::string font;
    float fontSize = 0;
    TextAlign align = TextAlign::MiddleCenter;
    bool richText = false;

    void Set(const DrawItem& item, const Affine& toScreen);
};

/// One frame as it was drawn: its size, clear colour and items, the list's first.
struct FrameKey {
    int w = 0, h = 0;
    Color clear;
    std::size_t listItems = 0;
    std::vector<ItemKey> items;  ///< grows only; `count` are in use
    std::size_t count = 0;

    void Build(const DrawList& list, const DrawList& overlay, int width, int height);
    bool SameFrame(const FrameKey& o) const;
    /// How many of the first `limit` items are the same in both.
    std::size_t SamePrefix(const FrameKey& o, std::size_t limit) const;
};

class SdlFrameReuse {
  public:
    /// `renderer` and `drawer` are not owned and must outlive this.
    SdlFrameReuse(SDL_Renderer* renderer, SdlDrawer& drawer, const SdlPresenterSettings& settings);
    ~SdlFrameReuse();
    SdlFrameReuse(const SdlFrameReuse&) = delete;
    SdlFrameReuse& operator=(const SdlFrameReuse&) = delete;

    /// The software renderer with target textures: it keeps still items and
    /// stretched copies.
    static bool SoftwareWithTargets(SDL_Renderer* r);

    /// See SdlPresenter::DrawFrame.
    bool DrawFrame(const DrawList& list, const DrawList& overlay);
    void Invalidate();
    const SdlPresenter::FrameStats& LastFrame() const { return m_Stats; }

  private:
    enum class Under { Nothing, Kept, Base };  ///< what a frame is drawn over

    Uint32 KeptFormat() const;
    bool TargetScreenTexture(SDL_Texture*& tex, int& w, int& h);
    void DropKept();
    void DropBase();
    bool KeptStillHolds(const DrawList& list);
    bool Clear(const SDL_FRect& box) const;
    bool BaseHolds() const;
    bool KeepBase(const DrawList& list, std::size_t count);
    bool Keep(const DrawList& list);
    void MeasureItems(const DrawList& list);
    void ChooseKept(const DrawList& list);
    SDL_Rect OnScreen(const SDL_FRect& b) const;
    void FindDamage(const DrawList& list);
    void DrawDamage(const DrawList& list, SDL_Texture* under);

    SDL_Renderer* m_Renderer;
    SdlDrawer& m_Drawer;
    const SdlPresenterSettings& m_Settings;
    /// Asked once, as the renderer never changes.
    bool m_KeepsStart;

    // The last frame drawn, and the start of the list kept in `m_Kept`.
    bool m_LastValid = false;
    FrameKey m_Last, m_Cur;
    SDL_Texture* m_Kept = nullptr;
    int m_KeptW = 0, m_KeptH = 0;
    Color m_KeptClear;
    std::size_t m_KeptCount = 0;
    int m_ChoiceHeld = 0;  ///< frames running the choice of what to keep has been the same
    std::vector<ItemKey> m_KeptItems;
    // The kept items that begin the list (the backdrop), in a texture of their
    // own: it still stands when a piece moves into the other kept items, and
    // the kept texture is built anew from it.
    SDL_Texture* m_Base = nullptr;
    int m_BaseW = 0, m_BaseH = 0;
    Color m_BaseClear;
    std::vector<ItemKey> m_BaseItems;
    std::vector<std::size_t> m_KeepIdx, m_LastKeepIdx, m_KeptIdx;
    std::vector<char> m_KeepMask, m_Eligible, m_LastEligible;
    std::vector<SDL_FRect> m_Live, m_Boxes, m_Candidates;
    std::vector<int> m_DepthAt;
    // The screen boxes of the last frame's items, when it was drawn over a kept
    // texture with no overlay: what changes since lies in a few rects.
    std::vector<SDL_FRect> m_LastBoxes;
    std::vector<SDL_Rect> m_Damage, m_OnScreen;
    std::vector<char> m_SkipMask;
    SdlPresenter::FrameStats m_Stats;
};

}  // namespace engine
