#include "ui/Graphic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"
#include "ui/RectTransform.h"

namespace engine {

namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

DrawItem ScreenItem(DrawItemKind kind, const Affine& toScreen, Color color,
                    const Component* source) {
    DrawItem item;
    item.kind = kind;
    item.space = DrawSpace::Screen;
    item.transform = toScreen;
    item.color = color;
    item.source = source;
    return item;
}

void AddQuad(DrawItem& mesh, Rect r, Rect uv, Color c) {
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, c});
    mesh.vertices.push_back({{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, c});
    mesh.vertices.push_back({{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, c});
    mesh.vertices.push_back({{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, c});
    for (int i : {0, 1, 2, 0, 2, 3})
        mesh.indices.push_back(static_cast<std::uint16_t>(base + i));
}

// The point where a ray from the centre of `r` at `degrees` leaves it.
Vector2 RayToEdge(Rect r, float degrees) {
    const float a = degrees * math::Pi / 180.f;
    const Vector2 d{std::cos(a), std::sin(a)};
    const Vector2 c = r.center();
    const float hx = r.width / 2, hy = r.height / 2;
    float t = 1e30f;
    if (std::abs(d.x) > 1e-6f)
        t = std::min(t, hx / std::abs(d.x));
    if (std::abs(d.y) > 1e-6f)
        t = std::min(t, hy / std::abs(d.y));
    return c + d * t;
}

}  // namespace

// ---- Graphic --------------------------------------------------------------

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(this);
}

void Graphic::AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                              Color multiplier) const {
    const RectTransform* rt = rectTransform();
    if (!rt)
        return;
    DrawItem item = ScreenItem(DrawItemKind::Quad, toScreen, Multiply(color, multiplier), this);
    item.rect = rt->rect();
    out.push_back(std::move(item));
}

// ---- Image ----------------------------------------------------------------

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt)
        return;
    // 100 sprite pixels per unit draw one pixel per canvas unit.
    const float k = 100.f / (sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.f);
    const Rect px = sprite->rect();
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({px.width * k, px.height * k});
}

Rect Image::DrawingRect(Rect r) const {
    if (!preserveAspect || !sprite || sprite->rect().width <= 0 || sprite->rect().height <= 0 ||
        r.width <= 0 || r.height <= 0)
        return r;
    const float spriteAspect = sprite->rect().width / sprite->rect().height;
    const float rectAspect = r.width / r.height;
    Rect out = r;
    if (spriteAspect > rectAspect) {
        out.height = r.width / spriteAspect;
        out.y = r.y + (r.height - out.height) / 2;
    } else {
        out.width = r.height * spriteAspect;
        out.x = r.x + (r.width - out.width) / 2;
    }
    return out;
}

void Image::AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                            Color multiplier) const {
    const RectTransform* rt = rectTransform();
    if (!rt)
        return;
    const Color c = Multiply(color, multiplier);
    const Rect full = rt->rect();

    if (type == ImageType::Sliced && sprite && !border.IsZero()) {
        const Rect px = sprite->rect();
        if (px.width <= 0 || px.height <= 0)
            return;
        const float k = 100.f / (sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.f);
        float l = border.left * k, rr = border.right * k, b = border.bottom * k, t = border.top * k;
        // Borders wider than the rectangle shrink together, as the corners would overlap.
        if (l + rr > full.width && l + rr > 0) {
            const float s = full.width / (l + rr);
            l *= s;
            rr *= s;
        }
        if (b + t > full.height && b + t > 0) {
            const float s = full.height / (b + t);
            b *= s;
            t *= s;
        }
        const float xs[4] = {full.xMin(), full.xMin() + l, full.xMax() - rr, full.xMax()};
        const float ys[4] = {full.yMin(), full.yMin() + b, full.yMax() - t, full.yMax()};
        const float us[4] = {0, border.left / px.width, 1 - border.right / px.width, 1};
        const float vs[4] = {0, border.bottom / px.height, 1 - border.top / px.height, 1};
        DrawItem mesh = ScreenItem(DrawItemKind::Mesh, toScreen, c, this);
        mesh.sprite = sprite.get();
        mesh.rect = full;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                AddQuad(mesh, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                        {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, Color::White());
        out.push_back(std::move(mesh));
        return;
    }

    const Rect r = DrawingRect(full);
    if (type != ImageType::Filled || fillAmount >= 1) {
        DrawItem item = ScreenItem(DrawItemKind::Quad, toScreen, c, this);
        item.sprite = sprite.get();
        item.rect = r;
        out.push_back(std::move(item));
        return;
    }
    const float f = math::Clamp01(fillAmount);
    if (f <= 0 || r.width <= 0 || r.height <= 0)
        return;
    DrawItem mesh = ScreenItem(DrawItemKind::Mesh, toScreen, c, this);
    mesh.sprite = sprite.get();
    mesh.rect = r;
    auto uvOf = [&](Vector2 p) { return Vector2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect part = r, uv{0, 0, 1, 1};
        const bool fromEnd = fillOrigin == 1;
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * f;
            uv.width = f;
            if (fromEnd) {
                part.x = r.xMax() - part.width;
                uv.x = 1 - f;
            }
        } else {
            part.height = r.height * f;
            uv.height = f;
            if (fromEnd) {
                part.y = r.yMax() - part.height;
                uv.y = 1 - f;
            }
        }
        AddQuad(mesh, part, uv, Color::White());
        out.push_back(std::move(mesh));
        return;
    }
    // Radial: a fan from the centre, starting at the origin's side.
    static constexpr float kStart[4] = {-90, 0, 90, 180};
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360.f * f * (fillClockwise ? -1.f : 1.f);
    const float cx = std::atan2(r.height, r.width) * 180.f / math::Pi;
    const float corners[4] = {cx, 180 - cx, 180 + cx, 360 - cx};
    std::vector<float> angles{start};
    // Corners crossed by the sweep keep the fan's edge on the rectangle.
    for (int turn = -1; turn <= 1; ++turn)
        for (float corner : corners) {
            const float a = corner + 360.f * static_cast<float>(turn);
            const float rel = (a - start) / sweep;
            if (rel > 0 && rel < 1)
                angles.push_back(a);
        }
    angles.push_back(start + sweep);
    std::sort(angles.begin() + 1, angles.end() - 1,
              [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    const Vector2 centre = r.center();
    mesh.vertices.push_back({centre, uvOf(centre), Color::White()});
    for (float a : angles) {
        const Vector2 p = RayToEdge(r, a);
        mesh.vertices.push_back({p, uvOf(p), Color::White()});
    }
    for (size_t i = 1; i + 1 < mesh.vertices.size(); ++i) {
        mesh.indices.push_back(0);
        mesh.indices.push_back(static_cast<std::uint16_t>(i));
        mesh.indices.push_back(static_cast<std::uint16_t>(i + 1));
    }
    out.push_back(std::move(mesh));
}

// ---- UTF-8 ----------------------------------------------------------------

char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(len);
    return cp;
}

namespace {

bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::shared_ptr<const FontMetrics>& MetricsSlot() {
    static std::shared_ptr<const FontMetrics> slot;
    return slot;
}

// Bumped on every metrics swap, so cached layouts measured with the old ones go stale.
std::uint64_t g_MetricsVersion = 1;

}  // namespace

float FontMetrics::MeasureWidth(std::string_view text, float fontSize, const std::string&,
                                bool) const {
    float em = 0;
    for (size_t i = 0; i < text.size();)
        em += IsWide(NextCodePoint(text, i)) ? 1.0f : 0.55f;
    return em * fontSize;
}

float FontMetrics::LineHeight(float fontSize, const std::string&) const {
    return fontSize * 1.2f;
}

void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    MetricsSlot() = std::move(metrics);
    ++g_MetricsVersion;
}

const FontMetrics& GetFontMetrics() {
    static const FontMetrics fallback;
    return MetricsSlot() ? *MetricsSlot() : fallback;
}

// ---- rich text ------------------------------------------------------------

namespace {

bool ParseHexColor(std::string_view v, Color& out) {
    if (v.empty() || v[0] != '#')
        return false;
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8)
        return false;
    float ch[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < v.size() / 2; ++k) {
        int n = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = v[k * 2 + j];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return false;
            n = n * 16 + d;
        }
        ch[k] = static_cast<float>(n) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

bool ParseColorValue(std::string_view v, Color& out) {
    if (ParseHexColor(v, out))
        return true;
    static const std::pair<const char*, Color> kNames[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.647f, 0, 1}},   {"lime", {0, 1, 0, 1}},
    };
    for (const auto& [name, c] : kNames)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize) {
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0, italic = 0;
    std::vector<TextRun> runs;
    std::string pending;

    auto style = [&] {
        TextRun r;
        r.color = colors.empty() ? baseColor : colors.back();
        r.fontSize = sizes.empty() ? baseSize : sizes.back();
        r.bold = bold > 0;
        r.italic = italic > 0;
        return r;
    };
    auto flush = [&] {
        if (pending.empty())
            return;
        TextRun r = style();
        r.text = std::move(pending);
        pending.clear();
        runs.push_back(std::move(r));
    };
    // Applies a tag; false leaves it as literal text.
    auto apply = [&](std::string_view tag) {
        if (tag == "b" || tag == "i") {
            flush();
            (tag == "b" ? bold : italic)++;
            return true;
        }
        if (tag == "/b" || tag == "/i") {
            int& n = tag == "/b" ? bold : italic;
            if (n == 0)
                return false;
            flush();
            --n;
            return true;
        }
        if (tag == "/color" || tag == "/size") {
            const bool isColor = tag == "/color";
            if (isColor ? colors.empty() : sizes.empty())
                return false;
            flush();
            isColor ? colors.pop_back() : sizes.pop_back();
            return true;
        }
        if (tag.starts_with("color=")) {
            Color c;
            if (!ParseColorValue(Unquote(tag.substr(6)), c))
                return false;
            flush();
            colors.push_back(c);
            return true;
        }
        if (tag.starts_with("size=")) {
            const std::string v(Unquote(tag.substr(5)));
            char* end = nullptr;
            const float s = std::strtof(v.c_str(), &end);
            if (v.empty() || end != v.c_str() + v.size() || !(s > 0) || s > 10000)
                return false;
            flush();
            sizes.push_back(s);
            return true;
        }
        return false;
    };

    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos && apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        pending += text[i++];
    }
    flush();
    return runs;
}

// ---- layout ---------------------------------------------------------------

namespace {

struct Piece {
    int run = 0;
    std::string text;
    float width = 0;
    enum Kind { Word, Space, Wide, Newline } kind = Word;
    bool glued = false;  ///< continues the previous word (no break before it)
};

struct Line {
    std::vector<Piece> pieces;
    std::vector<float> xs;
    float width = 0;  ///< without trailing spaces
    float height = 0;
};

std::vector<Piece> Tokenize(const std::vector<TextRun>& runs, const FontMetrics& fm,
                            const std::string& font) {
    std::vector<Piece> out;
    auto measure = [&](Piece& p) {
        const TextRun& r = runs[static_cast<size_t>(p.run)];
        p.width = p.kind == Piece::Newline ? 0 : fm.MeasureWidth(p.text, r.fontSize, font, r.bold);
    };
    for (size_t ri = 0; ri < runs.size(); ++ri) {
        const std::string_view s = runs[ri].text;
        for (size_t i = 0; i < s.size();) {
            const size_t at = i;
            const char32_t cp = NextCodePoint(s, i);
            const std::string_view bytes = s.substr(at, i - at);
            const Piece::Kind kind = cp == '\n'                ? Piece::Newline
                                     : cp == ' ' || cp == '\t' ? Piece::Space
                                     : IsWide(cp)              ? Piece::Wide
                                                               : Piece::Word;
            const bool extend = !out.empty() && out.back().run == static_cast<int>(ri) &&
                                out.back().kind == kind &&
                                (kind == Piece::Word || kind == Piece::Space);
            if (extend) {
                out.back().text += bytes;
                continue;
            }
            Piece p;
            p.run = static_cast<int>(ri);
            p.kind = kind;
            p.text = std::string(bytes);
            p.glued = kind == Piece::Word && !out.empty() && out.back().kind == Piece::Word;
            out.push_back(std::move(p));
        }
    }
    for (Piece& p : out)
        measure(p);
    return out;
}

}  // namespace

TextLayout LayoutText(const std::vector<TextRun>& runs, Rect box, TextAnchor alignment, bool wrap,
                      bool truncate, float lineSpacing, const std::string& font) {
    TextLayout layout;
    if (runs.empty())
        return layout;
    const FontMetrics& fm = GetFontMetrics();
    const std::vector<Piece> pieces = Tokenize(runs, fm, font);
    const bool wraps = wrap && box.width > 0;

    std::vector<Line> lines(1);
    float x = 0;
    auto heightOf = [&](const Piece& p) {
        return fm.LineHeight(runs[static_cast<size_t>(p.run)].fontSize, font) * lineSpacing;
    };
    auto place = [&](const Piece& p) {
        Line& line = lines.back();
        line.height = std::max(line.height, heightOf(p));
        line.pieces.push_back(p);
        line.xs.push_back(x);
        x += p.width;
        if (p.kind != Piece::Space)
            line.width = x;
    };
    auto newLine = [&] {
        lines.emplace_back();
        x = 0;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.kind == Piece::Newline) {
            lines.back().height = std::max(lines.back().height, heightOf(p));
            newLine();
            continue;
        }
        if (p.kind == Piece::Space) {
            if (wraps && x == 0 && lines.size() > 1)
                continue;  // no leading space on a wrapped line
            place(p);
            continue;
        }
        if (wraps && !p.glued) {
            float group = p.width;
            for (size_t j = i + 1; j < pieces.size() && pieces[j].glued; ++j)
                group += pieces[j].width;
            if (x > 0 && x + group > box.width + 1e-3f)
                newLine();
            if (p.kind == Piece::Word && p.width > box.width + 1e-3f) {
                // A word longer than the line breaks between characters.
                const TextRun& r = runs[static_cast<size_t>(p.run)];
                Piece part = p;
                part.text.clear();
                for (size_t k = 0; k < p.text.size();) {
                    const size_t at = k;
                    NextCodePoint(p.text, k);
                    const std::string ch = p.text.substr(at, k - at);
                    const float w = fm.MeasureWidth(part.text + ch, r.fontSize, font, r.bold);
                    if (!part.text.empty() && x + w > box.width + 1e-3f) {
                        part.width = fm.MeasureWidth(part.text, r.fontSize, font, r.bold);
                        place(part);
                        newLine();
                        part.text.clear();
                    }
                    part.text += ch;
                }
                part.width = fm.MeasureWidth(part.text, r.fontSize, font, r.bold);
                place(part);
                continue;
            }
        }
        place(p);
    }
    for (Line& line : lines)
        if (line.height == 0)
            line.height = fm.LineHeight(runs.front().fontSize, font) * lineSpacing;

    float total = 0;
    for (const Line& line : lines) {
        layout.width = std::max(layout.width, line.width);
        total += line.height;
    }
    layout.height = total;

    size_t kept = lines.size();
    if (truncate) {
        float used = 0;
        kept = 0;
        while (kept < lines.size() && used + lines[kept].height <= box.height + 1e-3f)
            used += lines[kept++].height;
        total = used;
    }
    layout.lineCount = static_cast<int>(kept);

    const int col = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? box.yMax() : row == 1 ? box.center().y + total / 2 : box.y + total;
    int lastRun = -1;
    for (size_t li = 0; li < kept; ++li) {
        const Line& line = lines[li];
        lastRun = -1;
        const float x0 = col == 0   ? box.x
                         : col == 1 ? box.x + (box.width - line.width) / 2
                                    : box.xMax() - line.width;
        const float bottom = top - line.height;
        for (size_t k = 0; k < line.pieces.size(); ++k) {
            const Piece& p = line.pieces[k];
            const bool trailingSpace = p.kind == Piece::Space && line.xs[k] >= line.width;
            if (trailingSpace)
                continue;
            // Pieces of one run side by side on a line draw as one item.
            if (p.run == lastRun && !layout.runs.empty() &&
                layout.runs.back().line == static_cast<int>(li)) {
                layout.runs.back().run.text += p.text;
                layout.runs.back().box.width = x0 + line.xs[k] + p.width - layout.runs.back().box.x;
                continue;
            }
            lastRun = p.run;
            TextLayoutRun out;
            out.run = runs[static_cast<size_t>(p.run)];
            out.run.text = p.text;
            out.box = {x0 + line.xs[k], bottom, p.width, line.height};
            out.line = static_cast<int>(li);
            layout.runs.push_back(std::move(out));
        }
        top = bottom;
    }
    return layout;
}

// ---- Text -----------------------------------------------------------------

namespace {

std::vector<TextRun> RunsOf(const Text& t) {
    if (t.supportRichText)
        return ParseRichText(t.text, t.color, static_cast<float>(t.fontSize));
    if (t.text.empty())
        return {};
    TextRun r;
    r.text = t.text;
    r.color = t.color;
    r.fontSize = static_cast<float>(t.fontSize);
    return {r};
}

}  // namespace

namespace {
// Bitwise, so the cache never merges values the layout could tell apart (0 and -0).
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool SameBits(Color a, Color b) {
    return SameBits(a.r, b.r) && SameBits(a.g, b.g) && SameBits(a.b, b.b) && SameBits(a.a, b.a);
}
bool SameBits(Rect a, Rect b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.width, b.width) &&
           SameBits(a.height, b.height);
}
}  // namespace

const TextLayout& Text::CachedLayout() const {
    const RectTransform* rt = rectTransform();
    const Rect box = rt ? rt->rect() : Rect{};
    LayoutKey& k = m_LayoutKey;
    if (m_LayoutValid && k.metricsVersion == g_MetricsVersion && k.fontSize == fontSize &&
        k.alignment == alignment && k.supportRichText == supportRichText &&
        k.horizontalOverflow == horizontalOverflow && k.verticalOverflow == verticalOverflow &&
        SameBits(k.lineSpacing, lineSpacing) && SameBits(k.color, color) && SameBits(k.box, box) &&
        k.text == text && k.font == font)
        return m_Layout;
    m_Layout =
        LayoutText(RunsOf(*this), box, alignment, horizontalOverflow == HorizontalWrapMode::Wrap,
                   verticalOverflow == VerticalWrapMode::Truncate, lineSpacing, font);
    k.text = text;
    k.font = font;
    k.fontSize = fontSize;
    k.alignment = alignment;
    k.supportRichText = supportRichText;
    k.horizontalOverflow = horizontalOverflow;
    k.verticalOverflow = verticalOverflow;
    k.lineSpacing = lineSpacing;
    k.color = color;
    k.box = box;
    k.metricsVersion = g_MetricsVersion;
    m_LayoutValid = true;
    return m_Layout;
}

TextLayout Text::Layout() const {
    return CachedLayout();
}

float Text::preferredWidth() const {
    return LayoutText(RunsOf(*this), {}, alignment, false, false, lineSpacing, font).width;
}

float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    const Rect box = rt ? rt->rect() : Rect{};
    return LayoutText(RunsOf(*this), box, alignment, horizontalOverflow == HorizontalWrapMode::Wrap,
                      false, lineSpacing, font)
        .height;
}

void Text::AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                           Color multiplier) const {
    for (const TextLayoutRun& r : CachedLayout().runs) {
        DrawItem item =
            ScreenItem(DrawItemKind::Text, toScreen, Multiply(r.run.color, multiplier), this);
        item.rect = r.box;
        item.text = r.run.text;
        item.font = font;
        item.fontSize = r.run.fontSize;
        item.align = TextAlign::MiddleLeft;
        out.push_back(std::move(item));
    }
}

}  // namespace engine
