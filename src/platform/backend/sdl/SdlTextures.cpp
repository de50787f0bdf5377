#include "backend/sdl/SdlTextures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "render/Sprite.h"

namespace engine {

namespace {

/// Without kerning on every build: the desktop's SDL_ttf (shaped by HarfBuzz)
/// draws DejaVu unkerned, and the web's (FreeType alone) would kern it,
/// moving every word after a kerned pair.
TTF_Font* OpenFont(const std::string& path, int px) {
    TTF_Font* font = TTF_OpenFont(path.c_str(), px);
    if (font)
        TTF_SetFontKerning(font, 0);
    return font;
}

}  // namespace

const TextureLru::Entry* TextureLru::Find(const std::string& key) {
    const auto it = m_Index.find(key);
    if (it == m_Index.end())
        return nullptr;
    m_Entries.splice(m_Entries.begin(), m_Entries, it->second);
    return &*it->second;
}

const TextureLru::Entry* TextureLru::Put(const std::string& key, SDL_Texture* texture, int w,
                                         int h) {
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

void TextureLru::Clear() {
    for (Entry& e : m_Entries)
        SDL_DestroyTexture(e.texture);
    m_Entries.clear();
    m_Index.clear();
    m_Bytes = 0;
}

TTF_Font* FontCache::Get(const std::string& path, int px) {
    const std::string key = path + '\x1f' + std::to_string(px);
    if (const auto it = m_Fonts.find(key); it != m_Fonts.end())
        return it->second;
    if (m_Fonts.size() >= kMaxFonts)
        Clear();
    TTF_Font* font = OpenFont(path, px);
    if (!font && m_Failed.insert(path).second)
        LogError("SDL window: cannot open the font '" + path + "': " + TTF_GetError());
    if (font)
        m_Fonts[key] = font;
    return font;
}

void FontCache::Clear() {
    for (auto& [key, font] : m_Fonts)
        TTF_CloseFont(font);
    m_Fonts.clear();
}

std::vector<std::string> PresentFallbacks(const SdlPresenterSettings& s) {
    std::vector<std::string> out;
    for (const std::string& path : s.fallbackFontPaths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            out.push_back(path);
    }
    return out;
}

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

namespace {

/// cairo keeps premultiplied ARGB; SDL's blending wants it straight. In place,
/// rows [y0, y1): cairo's ARGB32 is SDL's ARGB8888. A table of every channel
/// and alpha, made once, spares three divisions a pixel.
void Unpremultiply(unsigned char* pixels, int stride, int width, int y0, int y1) {
    static const std::vector<Uint8> straight = [] {
        std::vector<Uint8> t(256 * 256);
        for (Uint32 a = 1; a < 256; ++a)
            for (Uint32 c = 0; c < 256; ++c)
                t[a * 256 + c] = static_cast<Uint8>(std::min<Uint32>(255, (c * 255 + a / 2) / a));
        return t;
    }();
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const Uint32 p = row[x];
            const Uint32 a = p >> 24;
            if (a == 255)
                continue;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            const Uint8* un = &straight[a * 256];
            row[x] = (a << 24) | (Uint32{un[(p >> 16) & 0xff]} << 16) |
                     (Uint32{un[(p >> 8) & 0xff]} << 8) | un[p & 0xff];
        }
    }
}

}  // namespace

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
    m_Impl->regular = OpenFont(settings.fontPath, Impl::kRefPx);
    m_Impl->bold = OpenFont(settings.boldFontPath, Impl::kRefPx);
    if (!m_Impl->regular)
        LogError("SDL window: cannot open the font '" + settings.fontPath + "': " + TTF_GetError());
    for (const std::string& path : PresentFallbacks(settings))
        if (TTF_Font* f = OpenFont(path, Impl::kRefPx))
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

SdlTextures::SdlTextures(SDL_Renderer* renderer, const SdlPresenterSettings& settings)
    : m_Renderer(renderer),
      m_Settings(settings),
      m_Pictures(settings.pictureBudget),
      m_Stretched(settings.stretchedBudget),
      m_Texts(settings.textBudget),
      m_FallbackPaths(PresentFallbacks(settings)) {}

SdlTextures::~SdlTextures() {
    m_Pictures.Clear();
    m_Stretched.Clear();
    m_Texts.Clear();
    m_Fonts.Clear();
    for (std::deque<Raster>* queue : {&m_Asked, &m_Warm})
        for (Raster& r : *queue)
            if (r.surface)
                cairo_surface_destroy(r.surface);
    for (auto& [path, handle] : m_Svgs)
        g_object_unref(handle);
}

void SdlTextures::Fail(const std::string& key, const std::string& what) {
    if (m_Failed.insert(key).second)
        LogError("SDL window: " + what);
}

bool SdlTextures::PictureSize(const std::string& path, int& w, int& h) {
    auto it = m_PictureSizes.find(path);
    if (it == m_PictureSizes.end()) {
        int pw = 0, ph = 0;
        if (!ReadPictureSize(path, pw, ph) || pw <= 0 || ph <= 0) {
            Fail(path, "cannot read the picture '" + path + "'");
            pw = ph = 0;
        }
        it = m_PictureSizes.emplace(path, std::make_pair(pw, ph)).first;
    }
    w = it->second.first;
    h = it->second.second;
    return w > 0 && h > 0;
}

SDL_Texture* SdlTextures::Upload(SDL_Surface* surface, const std::string& key) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(m_Renderer, surface);
    if (!t) {
        Fail(key, "cannot make a texture of '" + key + "': " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

const TextureLru::Entry* SdlTextures::Png(const std::string& path) {
    if (const auto* e = m_Pictures.Find(path))
        return e;
    if (m_Failed.count(path))
        return nullptr;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        Fail(path, "cannot load the picture '" + path + "': " + IMG_GetError());
        return nullptr;
    }
    SDL_Texture* t = Upload(s, path);
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    return t ? m_Pictures.Put(path, t, w, h) : nullptr;
}

RsvgHandle* SdlTextures::Svg(const std::string& path) {
    if (const auto it = m_Svgs.find(path); it != m_Svgs.end())
        return it->second;
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!h) {
        Fail(path, "cannot read the SVG '" + path + "': " + (err ? err->message : "unknown"));
        if (err)
            g_error_free(err);
        return nullptr;
    }
    m_Svgs[path] = h;
    return h;
}

SdlTextures::Raster SdlTextures::Sized(const std::string& path, int picW, int picH,
                                       float scale) const {
    // Steps of a quarter octave, rounded up, so a pulsing scale reuses a texture.
    const float steps = std::ceil(std::log2(std::max(scale, 1.0f / 64)) * 4) / 4;
    float q = std::exp2(steps);
    const float side = static_cast<float>(std::max(picW, picH)) * q;
    if (side > static_cast<float>(m_Settings.maxPictureSide))
        q *= static_cast<float>(m_Settings.maxPictureSide) / side;
    Raster r;
    r.path = path;
    r.width = std::max(1, static_cast<int>(std::ceil(static_cast<float>(picW) * q)));
    r.height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(picH) * q)));
    r.key = path + '@' + std::to_string(r.width) + 'x' + std::to_string(r.height);
    return r;
}

namespace {
// About a millisecond of rasterising per strip for most art.
constexpr int kStripPixels = 1 << 15;
}  // namespace

bool SdlTextures::Step(Raster& r, int rows) {
    RsvgHandle* handle = Svg(r.path);
    if (!handle)
        return true;
    if (!r.surface) {
        r.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height);
        // An error surface (no memory for it) has no pixels.
        if (!cairo_image_surface_get_data(r.surface)) {
            Fail(r.key, "cannot make a surface for '" + r.key + "'");
            cairo_surface_destroy(r.surface);
            r.surface = nullptr;
            r.row = r.height;
            return true;
        }
    }
    rows = std::clamp(rows, 1, r.height - r.row);
    // The strip is its own surface over those rows, so cairo fills only them.
    cairo_surface_t* strip = cairo_surface_create_for_rectangle(r.surface, 0, r.row, r.width, rows);
    cairo_t* cr = cairo_create(strip);
    const RsvgRectangle viewport{0, -static_cast<double>(r.row), static_cast<double>(r.width),
                                 static_cast<double>(r.height)};
    GError* err = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &err);
    cairo_destroy(cr);
    cairo_surface_destroy(strip);
    // Straightened strip by strip, so that the upload is the picture's only whole pass.
    cairo_surface_flush(r.surface);
    Unpremultiply(cairo_image_surface_get_data(r.surface),
                  cairo_image_surface_get_stride(r.surface), r.width, r.row, r.row + rows);
    r.row += rows;
    if (!drawn) {
        Fail(r.key, "cannot draw the SVG '" + r.path + "': " + (err ? err->message : "unknown"));
        r.row = r.height;
        cairo_surface_destroy(r.surface);
        r.surface = nullptr;
    }
    if (err)
        g_error_free(err);
    return r.row >= r.height;
}

const TextureLru::Entry* SdlTextures::Finish(Raster& r) {
    if (!r.surface)
        return nullptr;
    const TextureLru::Entry* entry = nullptr;
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(r.surface), r.width, r.height, 32,
            cairo_image_surface_get_stride(r.surface), SDL_PIXELFORMAT_ARGB8888)) {
        if (SDL_Texture* t = Upload(s, r.key)) {
            entry = m_Pictures.Put(r.key, t, r.width, r.height);
            m_Made[r.path].push_back(r.key);
        }
        SDL_FreeSurface(s);
    }
    cairo_surface_destroy(r.surface);
    r.surface = nullptr;
    return entry;
}

const TextureLru::Entry* SdlTextures::StandIn(const std::string& path) {
    const auto it = m_Made.find(path);
    if (it == m_Made.end())
        return nullptr;
    std::erase_if(it->second, [this](const std::string& key) { return !m_Pictures.Has(key); });
    const TextureLru::Entry* best = nullptr;
    for (const std::string& key : it->second)
        if (const TextureLru::Entry* e = m_Pictures.Find(key);
            e && (!best || e->width > best->width))
            best = e;
    return best;
}

void SdlTextures::DropSvg(const std::string& path) {
    if (const auto it = m_Svgs.find(path); it != m_Svgs.end()) {
        g_object_unref(it->second);
        m_Svgs.erase(it);
    }
}

const TextureLru::Entry* SdlTextures::Vector(const std::string& path, int picW, int picH,
                                             float scale) {
    m_Drawn.insert(path);
    Raster r = Sized(path, picW, picH, scale);
    if (const auto* e = m_Pictures.Find(r.key))
        return e;
    if (m_Failed.count(r.key) || m_Failed.count(path))
        return nullptr;
    // A window frame never rasterises: it draws another size of the picture,
    // or, with none made yet, leaves it out (its screen's colour shows) for
    // the frame or two Prepare takes to make it in strips.
    if (m_Deferring) {
        const TextureLru::Entry* standIn = StandIn(path);
        Ask(std::move(r));
        return standIn;
    }
    const auto start = std::chrono::steady_clock::now();
    Step(r, r.height);
    // What one of Prepare's strips of it will likely cost.
    const double strip = std::min(1.0, (kStripPixels / r.width + 1.0) / r.height);
    auto& cost = m_StepCost[path];
    cost = std::max(cost, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              (std::chrono::steady_clock::now() - start) * strip));
    return Finish(r);
}

void SdlTextures::Ask(Raster r) {
    r.asked = true;
    // The size asked last goes first: a frame asks in drawing order, so that
    // is the one drawn over the others (the loading screen over the play
    // field it hides).
    if (m_Queued.insert(r.key).second) {
        m_Asked.push_front(std::move(r));
        return;
    }
    // Queued as a warm-up: it goes first now, and its frame is drawn again when made.
    const auto it =
        std::find_if(m_Warm.begin(), m_Warm.end(), [&](const Raster& w) { return w.key == r.key; });
    if (it == m_Warm.end())
        return;
    it->asked = true;
    m_Asked.push_front(std::move(*it));
    m_Warm.erase(it);
}

void SdlTextures::Warm(const std::string& path, float scale) {
    int w = 0, h = 0;
    if (!PictureSize(path, w, h))
        return;
    Raster r = Sized(path, w, h, scale);
    if (!m_Pictures.Has(r.key) && m_Queued.insert(r.key).second)
        m_Warm.push_back(std::move(r));
}

void SdlTextures::Rate::Note(double units, std::chrono::steady_clock::duration took) {
    seconds =
        std::max(seconds, std::chrono::duration<double>(took).count() / std::max(units, least));
}

std::chrono::steady_clock::duration SdlTextures::Rate::Guess(double units) const {
    using Clock = std::chrono::steady_clock;
    if (seconds < 0)
        return Clock::duration::max();
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(seconds * std::max(units, least)));
}

double SdlTextures::FileBytes(const std::string& path) {
    auto it = m_FileBytes.find(path);
    if (it == m_FileBytes.end()) {
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
        it = m_FileBytes.emplace(path, ec ? 0.0 : static_cast<double>(bytes)).first;
    }
    return it->second;
}

void SdlTextures::StartRasteriser() {
    m_Started = true;
#ifndef __EMSCRIPTEN__  // the browser draws the web build's pictures
    // The first picture drawn pays for the rasteriser's start-up, and the
    // first with text for the font machinery's (5 to 10 ms, more than most
    // whole pictures): a tiny picture with a line of text pays for both.
    static constexpr char kText[] =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
        R"(<text x="0" y="7" font-size="8">W</text>)"
        R"(<text x="0" y="7" font-size="8" font-weight="bold">W</text></svg>)";
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(kText),
                                              sizeof kText - 1, nullptr);
    if (!h)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, 8, 8};
    rsvg_handle_render_document(h, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(h);
#endif
}

bool SdlTextures::Prepare(std::chrono::steady_clock::time_point deadline,
                          std::chrono::steady_clock::time_point untriedBy) {
    using Clock = std::chrono::steady_clock;
    bool redraw = false;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        std::deque<Raster>& queue = m_Asked.empty() ? m_Warm : m_Asked;
        if (queue.empty())
            break;
        // A piece whose cost is a guess starts where the guess fits, or early
        // in a frame, where most of the frame's time is left.
        const auto fits = [&](Clock::duration guess) {
            return now < untriedBy || (guess != Clock::duration::max() && guess < deadline - now);
        };
        if (!m_Started) {
            if (!fits(Clock::duration::max()))
                break;
            StartRasteriser();
            continue;
        }
        Raster& r = queue.front();
        bool whole = m_Pictures.Has(r.key) || m_Failed.count(r.key) || m_Failed.count(r.path);
        // A picture whose strip would not fit waits for the next frame's time;
        // one that fits no frame's time (text laid out in the art) keeps its
        // stand-in, drawn scaled.
        // A picture with nothing to stand in for it is made however long its
        // strips take: the frame leaves it out until then.
        const auto cost = m_StepCost.find(r.path);
        if (!whole && cost != m_StepCost.end() && now + cost->second > deadline) {
            const bool fitsNoFrame = cost->second > std::chrono::milliseconds(8);
            whole = fitsNoFrame && (!r.asked || StandIn(r.path));
            if (!whole && !(fitsNoFrame && now < untriedBy))
                break;
        }
        // Parsing is a piece of work of its own, so the first strip may wait
        // for the next frame.
        if (!whole && !m_Svgs.count(r.path)) {
            const double bytes = FileBytes(r.path);
            if (!fits(m_ParseCost.Guess(bytes)))
                break;
            Svg(r.path);
            m_ParseCost.Note(bytes, Clock::now() - now);
            continue;
        }
        // Uploading the whole picture is a piece of work of its own too.
        if (!whole && r.surface && r.row >= r.height) {
            const double pixels = static_cast<double>(r.width) * r.height;
            if (!fits(m_UploadCost.Guess(pixels)))
                break;
            whole = true;
            if (Finish(r) && r.asked)
                redraw = true;
            m_UploadCost.Note(pixels, Clock::now() - now);
            // A parsed SVG is kept only for pictures frames draw: the
            // warm-ups of all the art would hold a parse of every file.
            if (!m_Drawn.count(r.path))
                DropSvg(r.path);
        } else if (!whole) {
            const bool first = cost == m_StepCost.end();
            if (first && !fits(m_FirstStripCost.Guess(FileBytes(r.path))))
                break;
            Step(r, std::max(1, kStripPixels / r.width));
            const Clock::duration took = Clock::now() - now;
            // A picture's first strip also pays for its first walk of the
            // picture (up to twice a strip): the later strips tell the cost,
            // averaged, since a busy machine stretches one now and then.
            Clock::duration& usual = m_StepCost[r.path];
            usual = ++r.strips == 2 ? took : (usual * 3 + took) / 4;
            if (first)
                m_FirstStripCost.Note(FileBytes(r.path), took);
            whole = !r.surface;  // it failed
        }
        if (!whole)
            continue;
        if (r.surface)
            cairo_surface_destroy(r.surface);
        m_Queued.erase(r.key);
        queue.pop_front();
    }
    return redraw;
}

const TextureLru::Entry* SdlTextures::Stretched(const TextureLru::Entry& e, const SDL_Rect& src,
                                                int w, int h, int flip, bool& retargeted) {
    retargeted = false;
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >
        m_Settings.stretchedBudget / 8)
        return nullptr;
    std::string key = e.key;
    for (const int v : {src.x, src.y, src.w, src.h, w, h, flip})
        (key += ',') += std::to_string(v);
    if (const TextureLru::Entry* s = m_Stretched.Find(key))
        return s;
    // Made the second time a size is drawn: one that changes every frame (a
    // picture popping open) is cheaper stretched as it is drawn.
    if (m_StretchSeen.size() > 4096)
        m_StretchSeen.clear();
    if (m_StretchSeen.insert(key).second)
        return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t)
        return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(m_Renderer);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(e.texture, &mode);
    bool made = SDL_SetRenderTarget(m_Renderer, t) == 0;
    if (made) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_NONE);
        made = SDL_RenderCopyEx(m_Renderer, e.texture, &src, nullptr, 0, nullptr,
                                static_cast<SDL_RendererFlip>(flip)) == 0;
        SDL_SetTextureBlendMode(e.texture, mode);
    }
    SDL_SetRenderTarget(m_Renderer, target);
    retargeted = true;
    if (!made) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return m_Stretched.Put(key, t, w, h);
}

const TextureLru::Entry* SdlTextures::Text(const std::string& text, const std::string& fontPath,
                                           int px) {
    const std::string key = fontPath + '\x1f' + std::to_string(px) + '\x1f' + text;
    if (const auto* e = m_Texts.Find(key))
        return e;
    TTF_Font* font = m_Fonts.Get(fontPath, px);
    if (!font)
        return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255});
    if (!s)
        return nullptr;  // nothing to draw (blank text)
    SDL_Texture* t = Upload(s, "text");
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    return t ? m_Texts.Put(key, t, w, h) : nullptr;
}

}  // namespace engine
