#pragma once
// The presenter's textures: pictures (SVG rasterised at the size drawn, PNG as
// it is), parts of pictures stretched to the size they are drawn at, and text,
// each kept by key under a byte budget; the open fonts. Main thread.

#include <chrono>
#include <cstddef>
#include <deque>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backend/sdl/SdlPresenter.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;
typedef struct _RsvgHandle RsvgHandle;
typedef struct _cairo_surface cairo_surface_t;

namespace engine {

/// Textures by key, least recently used first out once over the byte budget.
class TextureLru {
  public:
    struct Entry {
        std::string key;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::size_t bytes = 0;
    };

    explicit TextureLru(std::size_t budget) : m_Budget(budget) {}
    ~TextureLru() { Clear(); }
    TextureLru(const TextureLru&) = delete;
    TextureLru& operator=(const TextureLru&) = delete;

    /// The entry, now the most recently used; null when not kept.
    const Entry* Find(const std::string& key);
    /// Whether the key is kept, leaving the order as it is.
    bool Has(const std::string& key) const { return m_Index.count(key) != 0; }
    /// Takes ownership of `texture`; the newest entry always stays.
    const Entry* Put(const std::string& key, SDL_Texture* texture, int w, int h);
    void Clear();

    std::size_t bytes() const { return m_Bytes; }

  private:
    std::size_t m_Budget;
    std::size_t m_Bytes = 0;
    std::list<Entry> m_Entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_Index;
};

/// Open fonts by file and pixel size; a bounded set, since every size is a font.
class FontCache {
  public:
    FontCache() = default;
    ~FontCache() { Clear(); }
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// Null (logged once per file) when the font does not open.
    TTF_Font* Get(const std::string& path, int px);
    void Clear();

  private:
    static constexpr std::size_t kMaxFonts = 24;
    std::unordered_map<std::string, TTF_Font*> m_Fonts;
    std::unordered_set<std::string> m_Failed;
};

/// The fallback fonts that exist on this machine.
std::vector<std::string> PresentFallbacks(const SdlPresenterSettings& s);

/// One piece of a text drawn with one font: fonts[font] of the list given.
struct FontPiece {
    std::string text;
    std::size_t font = 0;
};

/// Splits UTF-8 text where the font that has the glyph changes: the first of
/// `fonts` that provides a character draws it (the first font when none does).
/// Pieces end on character boundaries only.
std::vector<FontPiece> SplitByFont(std::string_view text, const std::vector<TTF_Font*>& fonts);

/// A text item's font file: the default, its bold face, or a file it names.
std::string ResolveFont(const SdlPresenterSettings& s, const std::string& font, bool bold);

/// Every texture the presenter draws from, made on first use and kept within
/// the settings' budgets. A picture or text that fails is logged once.
class SdlTextures {
  public:
    /// `renderer` is not owned and must outlive the textures.
    SdlTextures(SDL_Renderer* renderer, const SdlPresenterSettings& settings);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    /// The picture's own size in pixels; false (logged once) when unreadable.
    bool PictureSize(const std::string& path, int& w, int& h);
    const TextureLru::Entry* Png(const std::string& path);
    /// The SVG rasterised for `scale` screen pixels per picture pixel. While
    /// deferring, a size not made yet is stood in for by another size of the
    /// same picture made before (drawn scaled), or is null when there is none,
    /// and is queued for Prepare.
    const TextureLru::Entry* Vector(const std::string& path, int picW, int picH, float scale);
    /// Window frames defer; a screenshot, a test's Draw and RenderToPng do not.
    void SetDeferring(bool on) { m_Deferring = on; }
    /// Queues the SVG at `scale`, to be made when Prepare has time.
    void Warm(const std::string& path, float scale);
    /// Rasterises queued pictures (the sizes frames asked for first, then the
    /// warm-ups) a strip of rows at a time until `deadline`, so a large
    /// picture spreads over several frames. A piece of work whose cost is only
    /// guessed starts where the guess fits before `deadline`, and any piece
    /// (the first strip ever, with the rasteriser's own start-up) before
    /// `untriedBy`. True when a size a frame asked for was made: that frame
    /// showed a stand-in and should be drawn again.
    bool Prepare(std::chrono::steady_clock::time_point deadline,
                 std::chrono::steady_clock::time_point untriedBy);
    /// Whether sizes frames asked for are still queued.
    bool Asked() const { return !m_Asked.empty(); }
    /// Part `src` of a picture's texture stretched to w x h and turned by
    /// `flip`, made once per size and kept. Making one draws into another
    /// target: `retargeted` then says the renderer's clip must be set again.
    const TextureLru::Entry* Stretched(const TextureLru::Entry& e, const SDL_Rect& src, int w,
                                       int h, int flip, bool& retargeted);
    /// The text in white at `px` pixels; null for blank text or no font.
    const TextureLru::Entry* Text(const std::string& text, const std::string& fontPath, int px);
    TTF_Font* Font(const std::string& path, int px) { return m_Fonts.Get(path, px); }
    /// Fallback font files that exist here.
    const std::vector<std::string>& fallbackPaths() const { return m_FallbackPaths; }

    std::size_t PictureBytes() const { return m_Pictures.bytes(); }
    std::size_t TextBytes() const { return m_Texts.bytes(); }

  private:
    /// A picture being rasterised, `row` rows of it done.
    struct Raster {
        std::string path, key;
        int width = 0, height = 0;
        bool asked = false;  ///< a frame drew a stand-in for it
        cairo_surface_t* surface = nullptr;
        int row = 0;
        int strips = 0;
    };
    Raster Sized(const std::string& path, int picW, int picH, float scale) const;
    /// Draws up to `rows` more rows; true when the picture is whole (or failed).
    bool Step(Raster& r, int rows);
    const TextureLru::Entry* Finish(Raster& r);
    /// Queues a size a frame drew a stand-in for, ahead of the warm-ups.
    void Ask(Raster r);
    void DropSvg(const std::string& path);
    /// The largest size of `path` still kept; null when none is.
    const TextureLru::Entry* StandIn(const std::string& path);
    void Fail(const std::string& key, const std::string& what);
    SDL_Texture* Upload(SDL_Surface* surface, const std::string& key);
    RsvgHandle* Svg(const std::string& path);

    SDL_Renderer* m_Renderer;
    const SdlPresenterSettings& m_Settings;
    TextureLru m_Pictures;
    TextureLru m_Stretched;  ///< parts of pictures at the size they are drawn
    TextureLru m_Texts;
    FontCache m_Fonts;
    std::vector<std::string> m_FallbackPaths;
    std::unordered_map<std::string, RsvgHandle*> m_Svgs;
    std::unordered_map<std::string, std::pair<int, int>> m_PictureSizes;
    std::unordered_set<std::string> m_Failed;
    std::deque<Raster> m_Asked, m_Warm;
    std::unordered_set<std::string> m_Queued;                          ///< keys in either queue
    std::unordered_map<std::string, std::vector<std::string>> m_Made;  ///< path: keys made
    /// What a strip of each picture usually costs.
    std::unordered_map<std::string, std::chrono::steady_clock::duration> m_StepCost;
    /// The most a kind of work has cost per unit of it so far. Small pieces
    /// count as `least` units, so that one stretched by a busy machine does
    /// not make every guess after it long.
    struct Rate {
        double least = 1;
        double seconds = -1;  ///< per unit; below 0 while none was timed
        void Note(double units, std::chrono::steady_clock::duration took);
        /// The likely cost of `units`; the longest there is while none was timed.
        std::chrono::steady_clock::duration Guess(double units) const;
    };
    Rate m_ParseCost{4096};       ///< per byte of SVG
    Rate m_FirstStripCost{4096};  ///< per byte of SVG, a picture's first strip
    Rate m_UploadCost{1 << 16};   ///< per pixel
    std::unordered_map<std::string, double> m_FileBytes;
    double FileBytes(const std::string& path);
    /// Whether the rasteriser's start-up (its text machinery) is done.
    bool m_Started = false;
    void StartRasteriser();
    std::unordered_set<std::string> m_StretchSeen;  ///< stretched sizes drawn once
    std::unordered_set<std::string> m_Drawn;        ///< SVGs a frame has drawn
    bool m_Deferring = false;
};

}  // namespace engine
