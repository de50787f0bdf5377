#include "backend/sdl/SdlPresenter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "render/DrawList.h"

namespace engine {
namespace {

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

    const Entry* Find(const std::string& key) {
        const auto it = m_Index.find(key);
        if (it == m_Index.end())
            return nullptr;
        m_Entries.splice(m_Entries.begin(), m_Entries, it->second);
        return &*it->second;
    }

    /// Takes ownership of `texture`; the newest entry always stays.
    const Entry* Put(const std::string& key, SDL_Texture* texture, int w, int h) {
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        m_Entries.push_front({key, texture, w, h, bytes});
        m_Index[key] = m_Entries.begin();
        m_Bytes += bytes;
        while (m_Bytes > m_Budget && m_Entries.size() > 1) {
            Entry& old = m_Entries.back();
            m_Bytes -= old.bytes;
            SDL_DestroyTexture(old.texture);
            m_Index.erase(old.key);
            m_Entries.pop_back();
        }
        return &m_Entries.front();
    }

    void Clear() {
        for (Entry& e : m_Entries)
            SDL_DestroyTexture(e.texture);
        m_Entries.clear();
        m_Index.clear();
        m_Bytes = 0;
    }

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
    ~FontCache() { Clear(); }

    TTF_Font* Get(const std::string& path, int px) {
        const std::string key = path + '\x1f' + std::to_string(px);
        if (const auto it = m_Fonts.find(key); it != m_Fonts.end())
            return it->second;
        if (m_Fonts.size() >= kMaxFonts)
            Clear();
        TTF_Font* font = TTF_OpenFont(path.c_str(), px);
        if (!font && m_Failed.insert(path).second)
            LogError("SDL window: cannot open the font '" + path + "': " + TTF_GetError());
        if (font)
            m_Fonts[key] = font;
        return font;
    }

    void Clear() {
        for (auto& [key, font] : m_Fonts)
            TTF_CloseFont(font);
        m_Fonts.clear();
    }

  private:
    static constexpr std::size_t kMaxFonts = 24;
    std::unordered_map<std::string, TTF_Font*> m_Fonts;
    std::unordered_set<std::string> m_Failed;
};

/// The fallback fonts that exist on this machine.
std::vector<std::string> PresentFallbacks(const SdlPresenterSettings& s) {
    std::vector<std::string> out;
    for (const std::string& path : s.fallbackFontPaths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            out.push_back(path);
    }
    return out;
}

/// One piece of a text drawn with one font: fonts[font] of the list given.
struct FontPiece {
    std::string text;
    std::size_t font = 0;
};

/// Splits UTF-8 text where the font that has the glyph changes: the first of
/// `fonts` that provides a character draws it (the first font when none does).
/// Pieces end on character boundaries only.
std::vector<FontPiece> SplitByFont(std::string_view text, const std::vector<TTF_Font*>& fonts) {
    std::vector<FontPiece> pieces;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t cp = Utf8Next(text, i);
        std::size_t pick = 0;
        if (cp >= 0x80 && fonts.size() > 1 && !(fonts[0] && TTF_GlyphIsProvided32(fonts[0], cp)))
            for (std::size_t k = 1; k < fonts.size(); ++k)
                if (fonts[k] && TTF_GlyphIsProvided32(fonts[k], cp)) {
                    pick = k;
                    break;
                }
        // Spaces and punctuation stay with the piece they are in.
        if (!pieces.empty() && (pieces.back().font == pick || cp == ' '))
            pieces.back().text.append(text.substr(start, i - start));
        else
            pieces.push_back({std::string(text.substr(start, i - start)), pick});
    }
    return pieces;
}

/// A text item's font file: the default, its bold face, or a file it names.
std::string ResolveFont(const SdlPresenterSettings& s, const std::string& font, bool bold) {
    if (!font.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(font, ec))
            return font;
        if (std::string found = Application::FindResourceFile(font); !found.empty())
            return found;
    }
    return bold ? s.boldFontPath : s.fontPath;
}

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// cairo keeps premultiplied ARGB; SDL's blending wants it straight.
void Unpremultiply(const unsigned char* src, int srcStride, SDL_Surface* dst) {
    for (int y = 0; y < dst->h; ++y) {
        const auto* in = reinterpret_cast<const Uint32*>(src + y * srcStride);
        auto* out =
            reinterpret_cast<Uint32*>(static_cast<unsigned char*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < dst->w; ++x) {
            const Uint32 p = in[x];
            const Uint32 a = p >> 24;
            if (a == 0) {
                out[x] = 0;
                continue;
            }
            auto un = [&](Uint32 c) { return std::min<Uint32>(255, (c * 255 + a / 2) / a); };
            out[x] = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) |
                     un(p & 0xff);
        }
    }
}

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

    void Set(const DrawItem& item, const Affine& toScreen) {
        kind = item.kind;
        m = toScreen;
        color = item.color;
        rect = item.rect;
        hasSprite = item.sprite != nullptr;
        if (hasSprite) {
            texturePath = item.sprite->texturePath();
            spriteRect = item.sprite->rect();
        } else {
            texturePath.clear();
            spriteRect = {};
        }
        vertices.assign(item.vertices.begin(), item.vertices.end());
        indices.assign(item.indices.begin(), item.indices.end());
        text = item.text;
        font = item.font;
        fontSize = item.fontSize;
        align = item.align;
        richText = item.richText;
    }
};

bool Same(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
bool Same(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool Same(Rect a, Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool Same(const DrawVertex& a, const DrawVertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.uv.x == b.uv.x &&
           a.uv.y == b.uv.y && Same(a.color, b.color);
}
bool Same(const ItemKey& a, const ItemKey& b) {
    return a.kind == b.kind && Same(a.m, b.m) && Same(a.color, b.color) && Same(a.rect, b.rect) &&
           a.hasSprite == b.hasSprite && a.texturePath == b.texturePath &&
           Same(a.spriteRect, b.spriteRect) && a.fontSize == b.fontSize && a.align == b.align &&
           a.richText == b.richText && a.text == b.text && a.font == b.font &&
           a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
           std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(),
                      [](const DrawVertex& x, const DrawVertex& y) { return Same(x, y); });
}

/// One frame as it was drawn: its size, clear colour and items, the list's first.
struct FrameKey {
    int w = 0, h = 0;
    Color clear;
    std::size_t listItems = 0;
    std::vector<ItemKey> items;  ///< grows only; `count` are in use
    std::size_t count = 0;

    void Build(const DrawList& list, const DrawList& overlay, int width, int height) {
        w = width;
        h = height;
        clear = list.clearColor;
        listItems = list.items.size();
        count = 0;
        auto add = [this](const DrawList& l) {
            for (const DrawItem& item : l.items) {
                if (count == items.size())
                    items.emplace_back();
                items[count++].Set(item, item.space == DrawSpace::World
                                             ? l.worldToScreen * item.transform
                                             : item.transform);
            }
        };
        add(list);
        add(overlay);
    }
    bool SameFrame(const FrameKey& o) const {
        return w == o.w && h == o.h && Same(clear, o.clear) && count == o.count &&
               listItems == o.listItems && SamePrefix(o, count) == count;
    }
    /// How many of the first `limit` items are the same in both.
    std::size_t SamePrefix(const FrameKey& o, std::size_t limit) const {
        limit = std::min({limit, count, o.count});
        std::size_t k = 0;
        while (k < limit && Same(items[k], o.items[k]))
            ++k;
        return k;
    }
};

struct TextLine {
    std::vector<TextRun> runs;
};

std::vector<TextLine> SplitLines(const std::vector<TextRun>& runs) {
    std::vector<TextLine> lines(1);
    for (const TextRun& run : runs) {
        std::size_t start = 0;
        while (true) {
            const std::size_t nl = run.text.find('\n', start);
            TextRun part = run;
            part.text = run.text.substr(start, nl == std::string::npos ? nl : nl - start);
            if (!part.text.empty())
                lines.back().runs.push_back(std::move(part));
            if (nl == std::string::npos)
                break;
            lines.emplace_back();
            start = nl + 1;
        }
    }
    return lines;
}

}  // namespace

// ---- TtfFontMetrics -------------------------------------------------------

struct TtfFontMetrics::Impl {
    static constexpr int kRefPx = 64;
    bool started = false;
    SdlPresenterSettings settings;
    TTF_Font* regular = nullptr;
    TTF_Font* bold = nullptr;
    std::vector<TTF_Font*> fallbacks;
    mutable std::unordered_map<std::string, float> widths;
};

TtfFontMetrics::TtfFontMetrics(const SdlPresenterSettings& settings)
    : m_Impl(std::make_unique<Impl>()) {
    m_Impl->settings = settings;
    m_Impl->started = TTF_Init() == 0;
    if (!m_Impl->started) {
        LogError(std::string("SDL window: SDL2_ttf did not start: ") + TTF_GetError());
        return;
    }
    m_Impl->regular = TTF_OpenFont(settings.fontPath.c_str(), Impl::kRefPx);
    m_Impl->bold = TTF_OpenFont(settings.boldFontPath.c_str(), Impl::kRefPx);
    if (!m_Impl->regular)
        LogError("SDL window: cannot open the font '" + settings.fontPath + "': " + TTF_GetError());
    for (const std::string& path : PresentFallbacks(settings))
        if (TTF_Font* f = TTF_OpenFont(path.c_str(), Impl::kRefPx))
            m_Impl->fallbacks.push_back(f);
}

TtfFontMetrics::~TtfFontMetrics() {
    if (m_Impl->regular)
        TTF_CloseFont(m_Impl->regular);
    if (m_Impl->bold)
        TTF_CloseFont(m_Impl->bold);
    for (TTF_Font* f : m_Impl->fallbacks)
        TTF_CloseFont(f);
    if (m_Impl->started)
        TTF_Quit();
}

bool TtfFontMetrics::ok() const {
    return m_Impl->regular != nullptr;
}

float TtfFontMetrics::MeasureWidth(std::string_view text, float fontSize, const std::string& font,
                                   bool bold) const {
    TTF_Font* f = bold && m_Impl->bold ? m_Impl->bold : m_Impl->regular;
    if (!f)
        return FontMetrics::MeasureWidth(text, fontSize, font, bold);
    if (text.empty())
        return 0;
    std::string key(bold ? "b" : "r");
    key.append(text);
    auto it = m_Impl->widths.find(key);
    if (it == m_Impl->widths.end()) {
        if (m_Impl->widths.size() > 8192)
            m_Impl->widths.clear();
        std::vector<TTF_Font*> fonts{f};
        fonts.insert(fonts.end(), m_Impl->fallbacks.begin(), m_Impl->fallbacks.end());
        int total = 0;
        for (const FontPiece& piece : SplitByFont(text, fonts)) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(fonts[piece.font], piece.text.c_str(), &w, &h) != 0)
                return FontMetrics::MeasureWidth(text, fontSize, font, bold);
            total += w;
        }
        it = m_Impl->widths.emplace(std::move(key), static_cast<float>(total) / Impl::kRefPx).first;
    }
    return it->second * fontSize;
}

float TtfFontMetrics::LineHeight(float fontSize, const std::string& font) const {
    if (!m_Impl->regular)
        return FontMetrics::LineHeight(fontSize, font);
    return static_cast<float>(TTF_FontLineSkip(m_Impl->regular)) / Impl::kRefPx * fontSize;
}

// ---- SdlPresenter ---------------------------------------------------------

struct SdlPresenter::Impl {
    SDL_Renderer* renderer;
    SdlPresenterSettings settings;
    bool ttfStarted = false;
    int outW = 0, outH = 0;
    TextureLru pictures;
    TextureLru stretched;  ///< parts of pictures at the size they are drawn
    TextureLru texts;
    FontCache fonts;
    /// Fallback font files that exist here.
    std::vector<std::string> fallbackPaths;
    bool keepsStart;
    std::unordered_map<std::string, RsvgHandle*> svgs;
    std::unordered_map<std::string, std::pair<int, int>> pictureSizes;
    std::unordered_set<std::string> failed;
    std::vector<SDL_Rect> clips;
    std::size_t clipBase = 0;  ///< clips under the list's own (a damaged rect)
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    // The last frame drawn, and the start of the list kept in `kept`.
    bool lastValid = false;
    FrameKey last, cur;
    SDL_Texture* kept = nullptr;
    int keptW = 0, keptH = 0;
    Color keptClear;
    std::size_t keptCount = 0;
    std::vector<ItemKey> keptItems;
    // The kept items that begin the list (the kitchen), in a texture of their
    // own: it still stands when a piece moves into the other kept items, and
    // the kept texture is built anew from it.
    SDL_Texture* base = nullptr;
    int baseW = 0, baseH = 0;
    Color baseClear;
    std::vector<ItemKey> baseItems;
    std::vector<std::size_t> keepIdx, lastKeepIdx, keptIdx;
    std::vector<char> keepMask, eligible, lastEligible;
    std::vector<SDL_FRect> live, boxes, candidates;
    std::vector<int> depthAt;
    enum class Under { Nothing, Kept, Base };  ///< what a frame is drawn over
    // The screen boxes of the last frame's items, when it was drawn over a kept
    // texture with no overlay: what changes since lies in a few rects.
    std::vector<SDL_FRect> lastBoxes;
    std::vector<SDL_Rect> damage, onScreen;
    std::vector<char> skipMask;
    SdlPresenter::FrameStats stats;

    Impl(SDL_Renderer* r, SdlPresenterSettings s)
        : renderer(r),
          settings(std::move(s)),
          pictures(settings.pictureBudget),
          stretched(settings.stretchedBudget),
          texts(settings.textBudget),
          fallbackPaths(PresentFallbacks(settings)),
          keepsStart(SoftwareWithTargets(r)) {}

    ~Impl() {
        DropKept();
        DropBase();
        pictures.Clear();
        stretched.Clear();
        texts.Clear();
        fonts.Clear();
        for (auto& [path, handle] : svgs)
            g_object_unref(handle);
    }

    SDL_FPoint ToScreen(const Affine& m, Vector2 p) const {
        const Vector2 s = m.Apply(p);
        return {s.x, static_cast<float>(outH) - s.y};
    }

    void Fail(const std::string& key, const std::string& what) {
        if (failed.insert(key).second)
            LogError("SDL window: " + what);
    }

    bool PictureSize(const std::string& path, int& w, int& h) {
        auto it = pictureSizes.find(path);
        if (it == pictureSizes.end()) {
            int pw = 0, ph = 0;
            if (!ReadPictureSize(path, pw, ph) || pw <= 0 || ph <= 0) {
                Fail(path, "cannot read the picture '" + path + "'");
                pw = ph = 0;
            }
            it = pictureSizes.emplace(path, std::make_pair(pw, ph)).first;
        }
        w = it->second.first;
        h = it->second.second;
        return w > 0 && h > 0;
    }

    SDL_Texture* Upload(SDL_Surface* surface, const std::string& key) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
        if (!t) {
            Fail(key, "cannot make a texture of '" + key + "': " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    const TextureLru::Entry* Png(const std::string& path) {
        if (const auto* e = pictures.Find(path))
            return e;
        if (failed.count(path))
            return nullptr;
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) {
            Fail(path, "cannot load the picture '" + path + "': " + IMG_GetError());
            return nullptr;
        }
        SDL_Texture* t = Upload(s, path);
        const int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        return t ? pictures.Put(path, t, w, h) : nullptr;
    }

    RsvgHandle* Svg(const std::string& path) {
        if (const auto it = svgs.find(path); it != svgs.end())
            return it->second;
        GError* err = nullptr;
        RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
        if (!h) {
            Fail(path, "cannot read the SVG '" + path + "': " + (err ? err->message : "unknown"));
            if (err)
                g_error_free(err);
            return nullptr;
        }
        svgs[path] = h;
        return h;
    }

    /// The picture rasterised for `scale` screen pixels per picture pixel.
    const TextureLru::Entry* Vector(const std::string& path, int picW, int picH, float scale) {
        // Steps of a quarter octave, rounded up, so a pulsing scale reuses a texture.
        const float steps = std::ceil(std::log2(std::max(scale, 1.0f / 64)) * 4) / 4;
        float q = std::exp2(steps);
        const float side = static_cast<float>(std::max(picW, picH)) * q;
        if (side > static_cast<float>(settings.maxPictureSide))
            q *= static_cast<float>(settings.maxPictureSide) / side;
        const int tw = std::max(1, static_cast<int>(std::ceil(static_cast<float>(picW) * q)));
        const int th = std::max(1, static_cast<int>(std::ceil(static_cast<float>(picH) * q)));
        const std::string key = path + '@' + std::to_string(tw) + 'x' + std::to_string(th);
        if (const auto* e = pictures.Find(key))
            return e;
        if (failed.count(key) || failed.count(path))
            return nullptr;
        RsvgHandle* handle = Svg(path);
        if (!handle)
            return nullptr;
        cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
        cairo_t* cr = cairo_create(cs);
        const RsvgRectangle viewport{0, 0, static_cast<double>(tw), static_cast<double>(th)};
        GError* err = nullptr;
        const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &err);
        cairo_destroy(cr);
        cairo_surface_flush(cs);
        const TextureLru::Entry* entry = nullptr;
        if (!drawn) {
            Fail(key, "cannot draw the SVG '" + path + "': " + (err ? err->message : "unknown"));
        } else if (SDL_Surface* s =
                       SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888)) {
            Unpremultiply(cairo_image_surface_get_data(cs), cairo_image_surface_get_stride(cs), s);
            if (SDL_Texture* t = Upload(s, key))
                entry = pictures.Put(key, t, tw, th);
            SDL_FreeSurface(s);
        }
        if (err)
            g_error_free(err);
        cairo_surface_destroy(cs);
        return entry;
    }

    void FlushGeometry(SDL_Texture* texture) {
        if (!indices.empty() && !(clips.size() && clips.back().w <= 0))
            SDL_RenderGeometry(renderer, texture, verts.data(), static_cast<int>(verts.size()),
                               indices.data(), static_cast<int>(indices.size()));
        verts.clear();
        indices.clear();
    }

    /// Whether the mesh is upright white rectangles, four vertices each (lower
    /// left, upper left, upper right, lower right) with their uvs running the same way.
    static bool UprightQuads(const std::vector<DrawVertex>& vs, const std::vector<int>& idx) {
        if (vs.empty() || vs.size() % 4 != 0 || idx.size() != vs.size() / 4 * 6)
            return false;
        static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (std::size_t q = 0; q < vs.size(); q += 4) {
            for (int k = 0; k < 6; ++k)
                if (idx[q / 4 * 6 + static_cast<std::size_t>(k)] != static_cast<int>(q) + kOrder[k])
                    return false;
            const DrawVertex* v = &vs[q];
            for (int k = 0; k < 4; ++k)
                if (!Same(v[k].color, Color::White()))
                    return false;
            const bool rect =
                v[0].position.x == v[1].position.x && v[2].position.x == v[3].position.x &&
                v[0].position.y == v[3].position.y && v[1].position.y == v[2].position.y &&
                v[0].uv.x == v[1].uv.x && v[2].uv.x == v[3].uv.x && v[0].uv.y == v[3].uv.y &&
                v[1].uv.y == v[2].uv.y;
            if (!rect || v[0].position.x > v[2].position.x || v[0].position.y > v[2].position.y ||
                v[0].uv.x > v[2].uv.x || v[0].uv.y > v[2].uv.y)
                return false;
        }
        return true;
    }

    /// Draws local vertices (positions and sprite uvs) with the item's sprite or flat.
    void DrawTextured(const DrawItem& item, const Affine& m, const std::vector<DrawVertex>& vs,
                      const std::vector<int>& idx, Rect localBounds, Rect uvBounds,
                      bool wholeQuad = false) {
        SDL_Texture* texture = nullptr;
        Rect spr;
        float picW = 1, picH = 1;
        const TextureLru::Entry* e = nullptr;
        if (item.sprite) {
            const Sprite& sp = *item.sprite;
            int pw = 0, ph = 0;
            if (!PictureSize(sp.texturePath(), pw, ph))
                return;
            picW = static_cast<float>(pw);
            picH = static_cast<float>(ph);
            spr = sp.rect();
            if (spr.width <= 0 || spr.height <= 0)
                spr = {0, 0, picW, picH};
            if (sp.isVector()) {
                const float sx = std::hypot(m.a, m.b) * localBounds.width /
                                 std::max(uvBounds.width * spr.width, 1e-6f);
                const float sy = std::hypot(m.c, m.d) * localBounds.height /
                                 std::max(uvBounds.height * spr.height, 1e-6f);
                e = Vector(sp.texturePath(), pw, ph, std::max(sx, sy));
            } else {
                e = Png(sp.texturePath());
            }
            if (!e)
                return;
            texture = e->texture;
        }
        const bool upright = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
        if (wholeQuad && texture && upright) {
            CopyUpright(item, m, vs, *e, spr, picW, picH);
            return;
        }
        // A sliced or filled image is a mesh of upright rectangles: copied one by
        // one, as the software renderer's large stretched triangles sample
        // outside their part of the picture and draw streaks of its corners.
        if (!wholeQuad && texture && upright && UprightQuads(vs, idx)) {
            for (std::size_t q = 0; q < vs.size(); q += 4) {
                const Vector2 a = vs[q].uv, c = vs[q + 2].uv;
                const Rect part{spr.x + a.x * spr.width, spr.y + a.y * spr.height,
                                (c.x - a.x) * spr.width, (c.y - a.y) * spr.height};
                const std::vector<DrawVertex> quad(vs.begin() + static_cast<std::ptrdiff_t>(q),
                                                   vs.begin() + static_cast<std::ptrdiff_t>(q + 4));
                if (part.width > 0 && part.height > 0)
                    CopyUpright(item, m, quad, *e, part, picW, picH, true);
            }
            return;
        }
        verts.clear();
        indices.assign(idx.begin(), idx.end());
        for (const DrawVertex& v : vs) {
            SDL_Vertex out;
            out.position = ToScreen(m, v.position);
            out.color = ToSdl(Times(item.color, v.color));
            out.tex_coord = {(spr.x + v.uv.x * spr.width) / picW,
                             1.0f - (spr.y + v.uv.y * spr.height) / picH};
            verts.push_back(out);
        }
        FlushGeometry(texture);
    }

    // An upright sprite is a plain scaled copy: the software renderer maps the
    // two triangles of a quad slightly apart, which shows as a diagonal seam.
    void CopyUpright(const DrawItem& item, const Affine& m, const std::vector<DrawVertex>& vs,
                     const TextureLru::Entry& e, Rect spr, float picW, float picH,
                     bool wholePixels = false) {
        SDL_FPoint p0 = ToScreen(m, vs[0].position);
        SDL_FPoint p2 = ToScreen(m, vs[2].position);
        if (wholePixels) {
            // Neighbouring parts then meet on one pixel edge, with no gap between them.
            p0 = {std::round(p0.x), std::round(p0.y)};
            p2 = {std::round(p2.x), std::round(p2.y)};
            if (p0.x == p2.x || p0.y == p2.y)
                return;
        }
        const SDL_FRect dst{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                            std::fabs(p2.y - p0.y)};
        int flip = SDL_FLIP_NONE;
        if (p2.x < p0.x)
            flip |= SDL_FLIP_HORIZONTAL;
        if (p2.y > p0.y)  // local y runs up, the screen's down
            flip |= SDL_FLIP_VERTICAL;
        const float kx = static_cast<float>(e.width) / picW;
        const float ky = static_cast<float>(e.height) / picH;
        const SDL_Rect src{static_cast<int>(std::lround(spr.x * kx)),
                           static_cast<int>(std::lround((picH - spr.y - spr.height) * ky)),
                           std::max(1, static_cast<int>(std::lround(spr.width * kx))),
                           std::max(1, static_cast<int>(std::lround(spr.height * ky)))};
        if (clips.size() && clips.back().w <= 0)
            return;
        const SDL_Color c = ToSdl(item.color);
        SDL_Texture* texture = e.texture;
        const SDL_Rect* from = &src;
        if (KeepsStart()) {
            // The software renderer truncates the rect it draws into; a copy of
            // the part already at that size and facing is drawn by its fast
            // blend, where a stretched or flipped one blends pixel by pixel in
            // plain C (through scratch surfaces when flipped or off the edge).
            const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y),
                              static_cast<int>(dst.w), static_cast<int>(dst.h)};
            if (at.w > 0 && at.h > 0 && (at.w != src.w || at.h != src.h || flip != SDL_FLIP_NONE)) {
                if (const TextureLru::Entry* s = Stretched(e, src, at.w, at.h, flip)) {
                    texture = s->texture;
                    from = nullptr;
                    flip = SDL_FLIP_NONE;
                }
            }
        }
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopyExF(renderer, texture, from, &dst, 0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }

    /// Part `src` of a picture's texture stretched to w x h and turned by
    /// `flip`, made once per size and kept.
    const TextureLru::Entry* Stretched(const TextureLru::Entry& e, const SDL_Rect& src, int w,
                                       int h, int flip) {
        if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >
            settings.stretchedBudget / 8)
            return nullptr;
        std::string key = e.key;
        for (const int v : {src.x, src.y, src.w, src.h, w, h, flip})
            (key += ',') += std::to_string(v);
        if (const TextureLru::Entry* s = stretched.Find(key))
            return s;
        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t)
            return nullptr;
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(e.texture, &mode);
        bool made = SDL_SetRenderTarget(renderer, t) == 0;
        if (made) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_NONE);
            made = SDL_RenderCopyEx(renderer, e.texture, &src, nullptr, 0, nullptr,
                                    static_cast<SDL_RendererFlip>(flip)) == 0;
            SDL_SetTextureBlendMode(e.texture, mode);
        }
        // Another target loses its clip, so the stack's is set again.
        SDL_SetRenderTarget(renderer, target);
        ApplyClip();
        if (!made) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return stretched.Put(key, t, w, h);
    }

    void DrawQuad(const DrawItem& item, const Affine& m) {
        const Rect r = item.rect;
        const std::vector<DrawVertex> vs = {{{r.xMin(), r.yMin()}, {0, 0}, Color::White()},
                                            {{r.xMax(), r.yMin()}, {1, 0}, Color::White()},
                                            {{r.xMax(), r.yMax()}, {1, 1}, Color::White()},
                                            {{r.xMin(), r.yMax()}, {0, 1}, Color::White()}};
        static const std::vector<int> kIdx = {0, 1, 2, 0, 2, 3};
        DrawTextured(item, m, vs, kIdx, r, {0, 0, 1, 1}, true);
    }

    void DrawMesh(const DrawItem& item, const Affine& m) {
        if (item.vertices.empty() || item.indices.empty())
            return;
        float x0 = item.vertices[0].position.x, x1 = x0, y0 = item.vertices[0].position.y, y1 = y0;
        float u0 = item.vertices[0].uv.x, u1 = u0, v0 = item.vertices[0].uv.y, v1 = v0;
        for (const DrawVertex& v : item.vertices) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
            u0 = std::min(u0, v.uv.x);
            u1 = std::max(u1, v.uv.x);
            v0 = std::min(v0, v.uv.y);
            v1 = std::max(v1, v.uv.y);
        }
        std::vector<int> idx;
        idx.reserve(item.indices.size());
        for (std::uint16_t i : item.indices) {
            if (i >= item.vertices.size())
                return;  // a broken mesh draws nothing rather than reading past its vertices
            idx.push_back(i);
        }
        DrawTextured(item, m, item.vertices, idx, {x0, y0, x1 - x0, y1 - y0},
                     {u0, v0, u1 - u0, v1 - v0});
    }

    const TextureLru::Entry* TextTexture(const std::string& text, const std::string& fontPath,
                                         int px) {
        const std::string key = fontPath + '\x1f' + std::to_string(px) + '\x1f' + text;
        if (const auto* e = texts.Find(key))
            return e;
        TTF_Font* font = fonts.Get(fontPath, px);
        if (!font)
            return nullptr;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
        if (!s)
            return nullptr;  // nothing to draw (blank text)
        SDL_Texture* t = Upload(s, "text");
        const int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        return t ? texts.Put(key, t, w, h) : nullptr;
    }

    /// Draws the text, or with `box` only grows it by where the text's pixels go.
    void DrawText(const DrawItem& item, const Affine& m, SDL_FRect* box = nullptr) {
        if (!ttfStarted || item.text.empty() || item.fontSize <= 0)
            return;
        const float unit = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        if (!(unit > 0))
            return;
        const std::vector<TextRun> runs =
            item.richText ? ParseRichText(item.text, item.color, item.fontSize)
                          : std::vector<TextRun>{{item.text, item.color, item.fontSize, false}};
        struct Placed {
            const TextureLru::Entry* tex;
            float w, h;
            Color color;
        };
        struct Line {
            std::vector<Placed> parts;
            float width = 0, height = 0;
        };
        std::vector<Line> lines;
        float total = 0;
        for (const TextLine& tl : SplitLines(runs)) {
            Line line;
            line.height = item.fontSize * 1.17f;
            for (const TextRun& run : tl.runs) {
                const int px =
                    std::clamp(static_cast<int>(std::lround(run.fontSize * unit)), 1, 400);
                std::vector<std::string> paths{ResolveFont(settings, item.font, run.bold)};
                paths.insert(paths.end(), fallbackPaths.begin(), fallbackPaths.end());
                std::vector<TTF_Font*> faces;
                faces.reserve(paths.size());
                for (const std::string& path : paths)
                    faces.push_back(fonts.Get(path, px));
                for (const FontPiece& piece : SplitByFont(run.text, faces)) {
                    const auto* tex = TextTexture(piece.text, paths[piece.font], px);
                    if (!tex)
                        continue;
                    // Back to local units, exact for the rounded pixel size.
                    const float k = run.fontSize / static_cast<float>(px);
                    Placed p{tex, static_cast<float>(tex->width) * k,
                             static_cast<float>(tex->height) * k, run.color};
                    line.width += p.w;
                    line.height = std::max(line.height, p.h);
                    line.parts.push_back(p);
                }
            }
            total += line.height;
            lines.push_back(std::move(line));
        }
        const Rect r = item.rect;
        const int a = static_cast<int>(item.align);
        const int col = a % 3, row = a / 3;  // UpperLeft .. LowerRight
        float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total / 2 : r.yMin() + total;
        for (const Line& line : lines) {
            float x = col == 0   ? r.xMin()
                      : col == 1 ? r.center().x - line.width / 2
                                 : r.xMax() - line.width;
            for (const Placed& p : line.parts) {
                const float y = top - (line.height + p.h) / 2;  // centred on the line
                const std::vector<DrawVertex> vs = {{{x, y}, {0, 0}, p.color},
                                                    {{x + p.w, y}, {1, 0}, p.color},
                                                    {{x + p.w, y + p.h}, {1, 1}, p.color},
                                                    {{x, y + p.h}, {0, 1}, p.color}};
                if (box) {
                    for (const DrawVertex& v : vs)
                        Grow(*box, ToScreen(m, v.position));
                    x += p.w;
                    continue;
                }
                verts.clear();
                indices = {0, 1, 2, 0, 2, 3};
                for (const DrawVertex& v : vs)
                    verts.push_back(
                        {ToScreen(m, v.position), ToSdl(v.color), {v.uv.x, 1.0f - v.uv.y}});
                FlushGeometry(p.tex->texture);
                x += p.w;
            }
            top -= line.height;
        }
    }

    static void Grow(SDL_FRect& box, SDL_FPoint p) {
        if (box.w < 0) {
            box = {p.x, p.y, 0, 0};
            return;
        }
        const float x1 = std::max(box.x + box.w, p.x), y1 = std::max(box.y + box.h, p.y);
        box.x = std::min(box.x, p.x);
        box.y = std::min(box.y, p.y);
        box.w = x1 - box.x;
        box.h = y1 - box.y;
    }

    /// Where an item's pixels can go on the screen (w < 0: nowhere).
    SDL_FRect Bounds(const DrawItem& item, const Affine& m) {
        SDL_FRect box{0, 0, -1, -1};
        switch (item.kind) {
            case DrawItemKind::Quad: {
                const Rect r = item.rect;
                for (Vector2 p : {Vector2{r.xMin(), r.yMin()}, Vector2{r.xMax(), r.yMin()},
                                  Vector2{r.xMax(), r.yMax()}, Vector2{r.xMin(), r.yMax()}})
                    Grow(box, ToScreen(m, p));
                break;
            }
            case DrawItemKind::Mesh:
                for (const DrawVertex& v : item.vertices)
                    Grow(box, ToScreen(m, v.position));
                break;
            case DrawItemKind::Text:
                DrawText(item, m, &box);
                break;
            default:
                break;
        }
        return box;
    }

    void PushClip(const DrawItem& item, const Affine& m) {
        const Rect r = item.rect;
        const SDL_FPoint c[4] = {
            ToScreen(m, {r.xMin(), r.yMin()}), ToScreen(m, {r.xMax(), r.yMin()}),
            ToScreen(m, {r.xMax(), r.yMax()}), ToScreen(m, {r.xMin(), r.yMax()})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const SDL_FPoint& p : c) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        SDL_Rect clip{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
        clip.w = static_cast<int>(std::lround(x1)) - clip.x;
        clip.h = static_cast<int>(std::lround(y1)) - clip.y;
        if (!clips.empty()) {
            SDL_Rect both;
            if (!SDL_IntersectRect(&clips.back(), &clip, &both))
                both = {0, 0, 0, 0};
            clip = both;
        }
        if (clip.w <= 0 || clip.h <= 0)
            clip = {0, 0, 0, 0};
        clips.push_back(clip);
        ApplyClip();
    }

    void PopClip() {
        if (clips.size() > clipBase)
            clips.pop_back();
        ApplyClip();
    }

    void ApplyClip() {
        if (clips.empty() || clips.back().w <= 0)
            SDL_RenderSetClipRect(renderer, nullptr);  // empty clips skip drawing instead
        else
            SDL_RenderSetClipRect(renderer, &clips.back());
    }

    /// The output's size, blending and no clip: where every pass of items starts.
    void BeginDrawing() {
        SDL_GetRendererOutputSize(renderer, &outW, &outH);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        clips.clear();
        ApplyClip();
    }

    /// Makes `tex` a render target of the screen's size (made anew when the
    /// size changed) and draws into it; false when it can't.
    bool TargetScreenTexture(SDL_Texture*& tex, int& w, int& h) {
        if (!tex || w != cur.w || h != cur.h) {
            if (tex)
                SDL_DestroyTexture(tex);
            tex = SDL_CreateTexture(renderer, KeptFormat(), SDL_TEXTUREACCESS_TARGET, cur.w, cur.h);
            if (!tex)
                return false;
            w = cur.w;
            h = cur.h;
        }
        return SDL_SetRenderTarget(renderer, tex) == 0;
    }

    void DrawItems(const DrawList& list) {
        BeginDrawing();
        DrawRange(list, 0, list.items.size());
        clips.clear();
        ApplyClip();
    }

    /// Items [begin, end) of `list` with the clip stack as it stands, but those
    /// `skip` marks.
    void DrawRange(const DrawList& list, std::size_t begin, std::size_t end,
                   const std::vector<char>* skip = nullptr) {
        for (std::size_t i = begin; i < end && i < list.items.size(); ++i) {
            if (skip && i < skip->size() && (*skip)[i])
                continue;
            const DrawItem& item = list.items[i];
            const Affine m = item.space == DrawSpace::World ? list.worldToScreen * item.transform
                                                            : item.transform;
            switch (item.kind) {
                case DrawItemKind::Quad:
                    DrawQuad(item, m);
                    break;
                case DrawItemKind::Mesh:
                    DrawMesh(item, m);
                    break;
                case DrawItemKind::Text:
                    DrawText(item, m);
                    break;
                case DrawItemKind::PushClip:
                    PushClip(item, m);
                    break;
                case DrawItemKind::PopClip:
                    PopClip();
                    break;
            }
        }
    }

    void DropKept() {
        if (kept)
            SDL_DestroyTexture(kept);
        kept = nullptr;
        keptCount = 0;
    }

    /// The software renderer with target textures: it keeps still items and
    /// stretched copies. Asked once, as the renderer never changes.
    static bool SoftwareWithTargets(SDL_Renderer* r) {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
               (info.flags & SDL_RENDERER_TARGETTEXTURE);
    }
    bool KeepsStart() const { return keepsStart; }

    Uint32 KeptFormat() const {
        if (settings.keptStartFormat != 0)
            return settings.keptStartFormat;
        if (SDL_Window* w = SDL_RenderGetWindow(renderer))
            return SDL_GetWindowPixelFormat(w);
        return SDL_PIXELFORMAT_ARGB8888;
    }

    /// Whether the kept texture still stands for items of this frame: each
    /// kept item is there unchanged, outside clips, and clear of every item
    /// before it that is drawn afresh. Marks the kept items in `keepMask`.
    bool KeptStillHolds(const DrawList& list) {
        if (!kept || keptW != cur.w || keptH != cur.h || !Same(keptClear, cur.clear))
            return false;
        keepMask.assign(list.items.size(), 0);
        for (std::size_t j = 0; j < keptCount; ++j) {
            const std::size_t i = keptIdx[j];
            if (i >= cur.listItems || !Same(keptItems[j], cur.items[i]) || depthAt[i] != 0)
                return false;
            keepMask[i] = 1;
        }
        live.clear();
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (boxes[i].w < 0)
                continue;
            if (!keepMask[i]) {
                live.push_back(boxes[i]);
            } else if (!Clear(boxes[i])) {
                return false;
            }
        }
        return true;
    }

    bool Clear(const SDL_FRect& box) const { return ClearOf(box, live); }

    void DropBase() {
        if (base)
            SDL_DestroyTexture(base);
        base = nullptr;
        baseItems.clear();
    }

    bool BaseHolds() const {
        if (!base || baseW != cur.w || baseH != cur.h || !Same(baseClear, cur.clear) ||
            baseItems.size() > cur.listItems)
            return false;
        for (std::size_t j = 0; j < baseItems.size(); ++j)
            if (!Same(baseItems[j], cur.items[j]))
                return false;
        return true;
    }

    /// Draws items [0, count) into the base texture, from the clear colour.
    bool KeepBase(const DrawList& list, std::size_t count) {
        if (!TargetScreenTexture(base, baseW, baseH)) {
            DropBase();
            return false;
        }
        const SDL_Color c = ToSdl(list.clearColor);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(renderer);
        BeginDrawing();
        DrawRange(list, 0, count);
        SDL_SetRenderTarget(renderer, nullptr);
        baseClear = list.clearColor;
        baseItems.assign(cur.items.begin(), cur.items.begin() + static_cast<std::ptrdiff_t>(count));
        return true;
    }

    /// Draws the items `keepIdx` names into the kept texture, from the clear
    /// colour or from the base texture when they begin with its items.
    bool Keep(const DrawList& list) {
        std::size_t lead = 0;
        while (lead < keepIdx.size() && keepIdx[lead] == lead)
            ++lead;
        const bool fromBase =
            lead > 0 && ((BaseHolds() && baseItems.size() == lead) || KeepBase(list, lead));
        if (!TargetScreenTexture(kept, keptW, keptH)) {
            DropKept();
            return false;
        }
        const SDL_Color c = ToSdl(list.clearColor);
        SDL_RenderSetClipRect(renderer, nullptr);
        if (fromBase) {
            SDL_SetTextureBlendMode(base, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer, base, nullptr, nullptr);
        } else {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
            SDL_RenderClear(renderer);
        }
        BeginDrawing();
        keptItems.clear();
        keptIdx = keepIdx;
        for (std::size_t j = 0; j < keepIdx.size(); ++j) {
            const std::size_t i = keepIdx[j];
            if (!fromBase || j >= lead)
                DrawRange(list, i, i + 1);
            keptItems.push_back(cur.items[i]);
        }
        SDL_SetRenderTarget(renderer, nullptr);
        keptClear = list.clearColor;
        keptCount = keepIdx.size();
        return true;
    }

    /// Each item's screen box (w < 0: draws nothing) and clip depth.
    void MeasureItems(const DrawList& list) {
        boxes.resize(list.items.size());
        depthAt.resize(list.items.size());
        outW = cur.w;
        outH = cur.h;
        int depth = 0;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const DrawItem& item = list.items[i];
            boxes[i] = {0, 0, -1, -1};
            if (item.kind == DrawItemKind::PushClip)
                ++depth;
            depthAt[i] = depth;
            if (item.kind == DrawItemKind::PopClip)
                depth = std::max(0, depth - 1);
            if (item.kind == DrawItemKind::PushClip || item.kind == DrawItemKind::PopClip)
                continue;
            const Affine m = item.space == DrawSpace::World ? list.worldToScreen * item.transform
                                                            : item.transform;
            const SDL_FRect box = Bounds(item, m);
            // Rounding and the rasterisers' edges reach a pixel or so past the box.
            if (box.w >= 0)
                boxes[i] = {box.x - 2, box.y - 2, box.w + 4, box.h + 4};
        }
    }

    /// The items to draw once into the kept texture and copy: still since the
    /// last frame, outside every clip, and touching no pixel of an item before
    /// them that is drawn afresh (so drawing them first changes nothing). To
    /// keep the choice steady while pieces move, an item is chosen only when it
    /// could be kept in the last frame too. Fills `keepIdx` and `keepMask`.
    void ChooseKept(const DrawList& list) {
        eligible.assign(list.items.size(), 0);
        keepMask.assign(list.items.size(), 0);
        keepIdx.clear();
        std::vector<SDL_FRect>& notChosen = live;
        notChosen.clear();
        candidates.clear();
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (boxes[i].w < 0)
                continue;
            const bool still = i < last.listItems && Same(cur.items[i], last.items[i]);
            const bool clear = Clear(boxes[i]);
            // Could be kept on its own: nothing that changed lies under it.
            const bool couldKeep = still && depthAt[i] == 0 && ClearOf(boxes[i], candidates);
            if (couldKeep)
                eligible[i] = 1;
            else
                candidates.push_back(boxes[i]);
            if (couldKeep && clear && i < lastEligible.size() && lastEligible[i]) {
                keepMask[i] = 1;
                keepIdx.push_back(i);
            } else {
                notChosen.push_back(boxes[i]);
            }
        }
    }

    static bool IsClip(DrawItemKind k) {
        return k == DrawItemKind::PushClip || k == DrawItemKind::PopClip;
    }

    /// The pixels of a box on the screen (w 0: none).
    SDL_Rect OnScreen(const SDL_FRect& b) const {
        if (b.w < 0)
            return {0, 0, 0, 0};
        const int x0 = std::max(0, static_cast<int>(std::floor(b.x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(b.y)));
        const int x1 = std::min(cur.w, static_cast<int>(std::ceil(b.x + b.w)));
        const int y1 = std::min(cur.h, static_cast<int>(std::ceil(b.y + b.h)));
        if (x1 <= x0 || y1 <= y0)
            return {0, 0, 0, 0};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    static bool Holds(const SDL_Rect& r, const SDL_Rect& b) {
        return b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h;
    }

    /// The last item a clip opened at `i` cuts (`i` itself for other items).
    static std::size_t ScopeEnd(const FrameKey& f, std::size_t i) {
        if (f.items[i].kind != DrawItemKind::PushClip)
            return i;
        int depth = 0;
        for (std::size_t j = i; j < f.listItems; ++j) {
            if (f.items[j].kind == DrawItemKind::PushClip)
                ++depth;
            else if (f.items[j].kind == DrawItemKind::PopClip && --depth == 0)
                return j;
        }
        return f.listItems - 1;
    }

    /// The rects where this frame differs from the last, grown until every item
    /// drawn afresh that touches one lies wholly inside it (so no clip cuts a
    /// scaled picture, which would sample it differently) and none overlap (so
    /// no item is drawn twice).
    void FindDamage() {
        damage.clear();
        const std::size_t n = cur.listItems, m = last.listItems;
        auto add = [this](const SDL_FRect& b) {
            const SDL_Rect r = OnScreen(b);
            if (r.w > 0)
                damage.push_back(r);
        };
        for (std::size_t i = 0; i < std::max(n, m); ++i) {
            if (i < n && i < m && Same(cur.items[i], last.items[i]))
                continue;
            // A clip that changed may change all it cuts, up to its end.
            if (i < m)
                for (std::size_t j = i, e = ScopeEnd(last, i); j <= e; ++j)
                    add(lastBoxes[j]);
            if (i < n)
                for (std::size_t j = i, e = ScopeEnd(cur, i); j <= e; ++j)
                    add(boxes[j]);
        }
        onScreen.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            onScreen[i] = keepMask[i] ? SDL_Rect{0, 0, 0, 0} : OnScreen(boxes[i]);
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t i = 0; i < n; ++i) {
                const SDL_Rect& b = onScreen[i];
                if (b.w <= 0)
                    continue;
                for (SDL_Rect& r : damage)
                    if (SDL_HasIntersection(&r, &b) && !Holds(r, b)) {
                        SDL_UnionRect(&r, &b, &r);
                        grew = true;
                    }
            }
            for (std::size_t a = 0; a < damage.size(); ++a)
                for (std::size_t b = a + 1; b < damage.size();)
                    if (SDL_HasIntersection(&damage[a], &damage[b])) {
                        SDL_UnionRect(&damage[a], &damage[b], &damage[a]);
                        damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(b));
                        grew = true;
                    } else {
                        ++b;
                    }
        }
    }

    /// Redraws the damaged rects only: the kept texture copied back, then the
    /// other items that lie in each rect, in order. Outside them the renderer
    /// still holds the last frame, which was the same there.
    void DrawDamage(const DrawList& list, SDL_Texture* under) {
        SDL_SetTextureBlendMode(under, SDL_BLENDMODE_NONE);
        SDL_GetRendererOutputSize(renderer, &outW, &outH);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        std::size_t area = 0;
        for (const SDL_Rect& r : damage) {
            area += static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
            SDL_RenderSetClipRect(renderer, &r);
            SDL_RenderCopy(renderer, under, &r, &r);
            skipMask.assign(list.items.size(), 1);
            for (std::size_t i = 0; i < list.items.size(); ++i) {
                if (IsClip(list.items[i].kind)) {
                    skipMask[i] = 0;
                } else if (onScreen[i].w > 0 && SDL_HasIntersection(&r, &onScreen[i])) {
                    skipMask[i] = 0;
                    ++stats.drawnItems;
                }
            }
            clips.assign(1, r);
            clipBase = 1;
            ApplyClip();
            DrawRange(list, 0, list.items.size(), &skipMask);
            clipBase = 0;
            clips.clear();
            ApplyClip();
        }
        stats.damagedPixels = static_cast<int>(area);
    }

    static bool ClearOf(const SDL_FRect& box, const std::vector<SDL_FRect>& others) {
        for (const SDL_FRect& l : others)
            if (!(box.x >= l.x + l.w || l.x >= box.x + box.w || box.y >= l.y + l.h ||
                  l.y >= box.y + box.h))
                return false;
        return true;
    }

    bool DrawFrame(const DrawList& list, const DrawList& overlay) {
        stats = {};
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        cur.Build(list, overlay, w, h);
        if (lastValid && cur.SameFrame(last)) {
            stats.skipped = true;
            return false;
        }
        bool useKept = false;
        const bool comparable =
            lastValid && cur.w == last.w && cur.h == last.h && Same(cur.clear, last.clear);
        eligible.clear();
        if (KeepsStart() && comparable) {
            MeasureItems(list);
            ChooseKept(list);
            const std::vector<char> chosen = keepMask;
            useKept = KeptStillHolds(list);
            // Kept anew once the same choice has held for two frames running, when
            // the kept texture no longer stands or more can be kept.
            if ((!useKept || keepIdx.size() > keptCount) && !keepIdx.empty() &&
                keepIdx == lastKeepIdx) {
                keepMask = chosen;
                useKept = stats.cacheRebuilt = Keep(list);
            }
        }
        if (!useKept)
            DropKept();
        SDL_RenderSetClipRect(renderer, nullptr);
        const bool overBase = !useKept && KeepsStart() && comparable && BaseHolds();
        // Only the changed rects are drawn when the frame is drawn over a kept
        // texture and no overlay lies over it or the last. Which items that
        // texture holds doesn't matter: outside the rects the last frame's
        // pixels are this frame's, and inside them it is drawn as a whole.
        const Under under = useKept ? Under::Kept : overBase ? Under::Base : Under::Nothing;
        const std::size_t underCount = useKept ? keptCount : overBase ? baseItems.size() : 0;
        const bool damaged = under != Under::Nothing && overlay.items.empty() &&
                             last.count == last.listItems && lastBoxes.size() == last.listItems;
        if (damaged && under == Under::Base) {
            keepMask.assign(list.items.size(), 0);
            std::fill_n(keepMask.begin(), underCount, 1);
        }
        stats.damagedPixels = cur.w * cur.h;
        if (damaged) {
            FindDamage();
            stats.cachedItems = static_cast<int>(underCount);
            DrawDamage(list, under == Under::Kept ? kept : base);
        } else if (overBase) {
            // The kept texture no longer stands, but the list's start does.
            SDL_SetTextureBlendMode(base, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer, base, nullptr, nullptr);
            BeginDrawing();
            DrawRange(list, baseItems.size(), list.items.size());
            clips.clear();
            ApplyClip();
            stats.cachedItems = static_cast<int>(baseItems.size());
            stats.drawnItems = static_cast<int>(list.items.size() - baseItems.size());
        } else if (useKept) {
            SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer, kept, nullptr, nullptr);
            BeginDrawing();
            DrawRange(list, 0, list.items.size(), &keepMask);
            clips.clear();
            ApplyClip();
            stats.cachedItems = static_cast<int>(keptCount);
            stats.drawnItems = static_cast<int>(list.items.size() - keptCount);
        } else {
            const SDL_Color c = ToSdl(list.clearColor);
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
            SDL_RenderClear(renderer);
            DrawItems(list);
            stats.drawnItems = static_cast<int>(list.items.size());
        }
        if (!overlay.items.empty()) {
            DrawItems(overlay);
            stats.drawnItems += static_cast<int>(overlay.items.size());
        }
        std::swap(last, cur);
        if (under != Under::Nothing && overlay.items.empty())
            std::swap(lastBoxes, boxes);
        else
            lastBoxes.clear();
        if (!eligible.empty()) {
            std::swap(lastEligible, eligible);
            std::swap(lastKeepIdx, keepIdx);
        }
        lastValid = true;
        return true;
    }
};

SdlPresenter::SdlPresenter(SDL_Renderer* renderer, SdlPresenterSettings settings)
    : m_Impl(std::make_unique<Impl>(renderer, std::move(settings))) {
    m_Impl->ttfStarted = TTF_Init() == 0;
    if (!m_Impl->ttfStarted)
        LogError(std::string("SDL window: SDL2_ttf did not start, so no text: ") + TTF_GetError());
}

SdlPresenter::~SdlPresenter() {
    const bool ttf = m_Impl->ttfStarted;
    m_Impl.reset();
    if (ttf)
        TTF_Quit();
}

void SdlPresenter::Draw(const DrawList& list) {
    const SDL_Color c = ToSdl(list.clearColor);
    SDL_RenderSetClipRect(m_Impl->renderer, nullptr);
    SDL_SetRenderDrawColor(m_Impl->renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(m_Impl->renderer);
    m_Impl->DrawItems(list);
}

void SdlPresenter::DrawOver(const DrawList& list) {
    m_Impl->DrawItems(list);
}

bool SdlPresenter::DrawFrame(const DrawList& list, const DrawList& overlay) {
    return m_Impl->DrawFrame(list, overlay);
}

void SdlPresenter::Invalidate() {
    m_Impl->lastValid = false;
    m_Impl->lastBoxes.clear();
    m_Impl->DropKept();
    m_Impl->DropBase();
}

const SdlPresenter::FrameStats& SdlPresenter::LastFrame() const {
    return m_Impl->stats;
}

bool SdlPresenter::SaveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_Impl->renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        LogError("screenshot: the renderer has no size: " + std::string(SDL_GetError()));
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        LogError("screenshot: " + std::string(SDL_GetError()));
        return false;
    }
    bool ok = SDL_RenderReadPixels(m_Impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                   s->pitch) == 0;
    if (!ok)
        LogError("screenshot: cannot read the frame: " + std::string(SDL_GetError()));
    else if (IMG_SavePNG(s, path.c_str()) != 0) {
        LogError("screenshot: cannot write '" + path + "': " + IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(s);
    if (ok)
        Log("screenshot: wrote '" + path + "' (" + std::to_string(w) + " x " + std::to_string(h) +
            ")");
    return ok;
}

std::size_t SdlPresenter::PictureBytes() const {
    return m_Impl->pictures.bytes();
}

std::size_t SdlPresenter::TextBytes() const {
    return m_Impl->texts.bytes();
}

bool RenderToPng(const DrawList& list, int width, int height, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogError("screenshot: " + std::string(SDL_GetError()));
        return false;
    }
    bool ok = false;
    if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
        {
            SdlPresenter presenter(r);
            presenter.Draw(list);
            ok = presenter.SaveScreenshot(path);
        }
        SDL_DestroyRenderer(r);
    } else {
        LogError("screenshot: no software renderer: " + std::string(SDL_GetError()));
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
