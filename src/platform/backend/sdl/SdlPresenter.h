#pragma once
// Draws the frame's draw list with an SDL renderer: textured quads and meshes
// through SDL_RenderGeometry (any affine transform), text through SDL2_ttf and
// clip rects. Pictures load on first use: SVG rasterised at the size drawn
// (librsvg + cairo, in size steps), PNG through SDL2_image. Textures of
// pictures and of text are kept in two caches with byte budgets, so memory
// stays low where the renderer is the software one. Main thread.
//
// Three rooms: SdlDraw (the draw path), SdlTextures (the caches) and
// SdlFrameReuse (a frame drawn with what the last one left).

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/Graphic.h"

struct SDL_Renderer;

namespace engine {

class DrawList;

struct SdlPresenterSettings {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// Fonts asked, in order, for a character the main font lacks (Hangul);
    /// files that are not there are skipped.
    std::vector<std::string> fallbackFontPaths = {
        "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"};
    /// Bytes of picture textures kept (least recently drawn go first): what
    /// one screen draws fits, art of screens left behind goes.
    std::size_t pictureBudget = 24u << 20;
    /// Bytes of pictures kept stretched to the size they are drawn at (the
    /// software renderer's); no one copy takes more than an eighth.
    std::size_t stretchedBudget = 4u << 20;
    /// Bytes of text textures kept.
    std::size_t textBudget = 6u << 20;
    /// Largest side of a rasterised picture, in pixels.
    int maxPictureSide = 4096;
    /// Pixel format of the texture that keeps the frame's unchanged start: the
    /// format of what the renderer draws on (0: the window's, else ARGB8888).
    /// Only the software renderer keeps one, where copying it back is exact.
    unsigned int keptStartFormat = 0;
};

/// Text measured with the window's font, so the UI lays text out as it draws.
/// Holds its own reference to SDL2_ttf; measurements are cached (bounded).
class TtfFontMetrics : public FontMetrics {
  public:
    explicit TtfFontMetrics(const SdlPresenterSettings& settings = {});
    ~TtfFontMetrics() override;
    TtfFontMetrics(const TtfFontMetrics&) = delete;
    TtfFontMetrics& operator=(const TtfFontMetrics&) = delete;

    /// False when the font did not open (measurements then use the default).
    bool ok() const;
    float MeasureWidth(std::string_view text, float fontSize, const std::string& font,
                       bool bold) const override;
    float LineHeight(float fontSize, const std::string& font) const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

class SdlPresenter {
  public:
    /// `renderer` is not owned and must outlive the presenter.
    explicit SdlPresenter(SDL_Renderer* renderer, SdlPresenterSettings settings = {});
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    /// Clears to the list's clear colour and draws its items.
    void Draw(const DrawList& list);
    /// The window's frame: `list`, then `overlay` over it, unless both are the
    /// same as in the frame drawn last, when nothing is drawn and false comes
    /// back (the renderer still holds that frame; the caller need not present).
    /// The unchanged start of the list (a backdrop, a still panel) is kept in a
    /// texture of the window's own format and copied, and only the rects that
    /// changed since the last frame are drawn again, so the pixels are the
    /// same as drawing every item.
    bool DrawFrame(const DrawList& list, const DrawList& overlay);
    /// Forgets the last frame and the kept start: the next DrawFrame draws all
    /// (after an expose, or before reading the frame back).
    void Invalidate();

    /// Whether DrawFrame may draw a picture from another size of it made
    /// before, rasterising the size it needs later in Prepare (off by
    /// default; the window sets it, except for a frame it reads back).
    void SetDeferPictures(bool on);
    /// Queues an SVG to rasterise ahead, at `scale` screen pixels per picture pixel.
    void WarmPicture(const std::string& path, float scale);
    /// Idle time: rasterises what frames stood in for, then the warm-ups, in
    /// strips, until `deadline`; work of a cost not timed yet starts only
    /// before `untriedBy`. When a stood-in picture is made, the next DrawFrame
    /// draws everything again.
    void Prepare(std::chrono::steady_clock::time_point deadline,
                 std::chrono::steady_clock::time_point untriedBy);
    /// Whether a frame drew a picture left out or stood in for, not made yet.
    bool PicturesAsked() const;

    /// What the last DrawFrame did, for benchmarks and tests.
    struct FrameStats {
        bool skipped = false;
        int cachedItems = 0;  ///< items copied from the kept start
        int drawnItems = 0;   ///< items drawn one by one
        bool cacheRebuilt = false;
        int damagedPixels = 0;  ///< pixels drawn (all of them unless only changed rects were)
    };
    const FrameStats& LastFrame() const;
    /// Draws the items over what is there (overlays).
    void DrawOver(const DrawList& list);
    /// Writes what the renderer holds now (before present) as a PNG; false, logged, on failure.
    bool SaveScreenshot(const std::string& path);

    /// Bytes held by the two texture caches.
    std::size_t PictureBytes() const;
    std::size_t TextBytes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    bool m_TtfStarted = false;
};

/// Draws `list` on a software renderer of `width` x `height` pixels (no window
/// needed) and writes it as a PNG; false, logged, on failure.
bool RenderToPng(const DrawList& list, int width, int height, const std::string& path);

}  // namespace engine
