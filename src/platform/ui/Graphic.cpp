/*
 * Turns a canvas element's settings and rectangle into draw items appended to the caller's list,
 * in local units with a matrix to screen pixels. A flat graphic gives one quad, an image gives a
 * quad or a mesh depending on its type, and a text gives one item per laid-out run. Elements
 * without a rect transform add nothing, except that text is laid out in an empty rectangle. Text
 * drawing and the preferred sizes go through one cached layout step, which writes mutable caches
 * even from const methods.
 */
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

// Fills the fields that quad, mesh and text items share; the caller still sets the rectangle and
// any sprite, text or geometry before pushing the item.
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
    // Indices are relative to the vertices already in the mesh, so quads can share one item: a
    // second quad starts at base 4 and adds 4, 5, 6, 4, 6, 7. They are 16 bits wide, which limits
    // how many vertices one mesh can address.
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
    // Takes the nearer of the distances to the vertical and horizontal sides. A direction almost
    // parallel to a pair of sides skips that pair, avoiding a division by nearly zero: in a 200 by
    // 100 rectangle, 0 degrees gives t = 100 from the width alone.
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
    // The object's own tint is not read here, because the caller has already put it into the
    // multiplier.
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
    // With both anchors at one point they span nothing, so the size delta set next is the whole
    // size. At 200 pixels per unit k is 0.5, and a 64 pixel wide sprite becomes 32 units wide.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({px.width * k, px.height * k});
}

Rect Image::DrawingRect(Rect r) const {
    if (!preserveAspect || !sprite || sprite->rect().width <= 0 || sprite->rect().height <= 0 ||
        r.width <= 0 || r.height <= 0)
        return r;
    // The longer side relative to the rectangle is kept and the other is shrunk and centred. A 200
    // by 100 sprite in a 100 by 100 rectangle has aspect 2 against 1, so it gets height 50 and
    // moves up by 25.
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

    // A sliced image without a sprite or borders falls through to the plain quad below. The sliced
    // path fills the full rectangle and does not look at preserveAspect.
    if (type == ImageType::Sliced && sprite && !border.IsZero()) {
        const Rect px = sprite->rect();
        if (px.width <= 0 || px.height <= 0)
            return;
        const float k = 100.f / (sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.f);
        float l = border.left * k, rr = border.right * k, b = border.bottom * k, t = border.top * k;
        // Borders wider than the rectangle shrink together, as the corners would overlap.
        if (l + rr > full.width && l + rr > 0) {
            // Left and right borders of 30 in a width of 40 give s = 2/3, so each becomes 20 and
            // the middle column has no width.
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
        // Texture cuts use the original pixel borders, not the shrunken ones, so a squeezed corner
        // still shows its whole piece of the sprite.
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
    // Tiled images also end here as one stretched quad, as does a filled image that is completely
    // full.
    if (type != ImageType::Filled || fillAmount >= 1) {
        DrawItem item = ScreenItem(DrawItemKind::Quad, toScreen, c, this);
        item.sprite = sprite.get();
        item.rect = r;
        out.push_back(std::move(item));
        return;
    }
    const float f = math::Clamp01(fillAmount);
    // An empty fill adds no item, and the size checks keep uvOf from dividing by zero.
    if (f <= 0 || r.width <= 0 || r.height <= 0)
        return;
    DrawItem mesh = ScreenItem(DrawItemKind::Mesh, toScreen, c, this);
    mesh.sprite = sprite.get();
    mesh.rect = r;
    auto uvOf = [&](Vector2 p) { return Vector2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect part = r, uv{0, 0, 1, 1};
        // Any origin other than 1 fills from the left or bottom. From the right, a 100 wide
        // rectangle at x = 0 with f = 0.25 starts at x = 75 and u = 0.75, so the sprite is
        // uncovered in place, not squeezed.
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
    // Angles are in degrees, counter-clockwise from the right, so origin 0 (bottom) starts at -90.
    // Out-of-range origins are clamped to keep the table index valid.
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360.f * f * (fillClockwise ? -1.f : 1.f);
    // Angle from the centre to the upper right corner; the other three follow by symmetry. A
    // square gives 45, 135, 225 and 315.
    const float cx = std::atan2(r.height, r.width) * 180.f / math::Pi;
    const float corners[4] = {cx, 180 - cx, 180 + cx, 360 - cx};
    std::vector<float> angles{start};
    // Corners crossed by the sweep keep the fan's edge on the rectangle.
    for (int turn = -1; turn <= 1; ++turn)
        for (float corner : corners) {
            const float a = corner + 360.f * static_cast<float>(turn);
            // Position along the sweep as a fraction; dividing by the signed sweep makes it grow
            // in either direction. Starting at 0 with a sweep of -90 in a square, the corner at
            // -45 gives 0.5 and is kept.
            const float rel = (a - start) / sweep;
            if (rel > 0 && rel < 1)
                angles.push_back(a);
        }
    angles.push_back(start + sweep);
    // Corners were gathered by turn, not in sweep order. Only the part between the first and last
    // angle is sorted, so the fan runs from start to end without folding back.
    std::sort(angles.begin() + 1, angles.end() - 1,
              [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
    const Vector2 centre = r.center();
    mesh.vertices.push_back({centre, uvOf(centre), Color::White()});
    for (float a : angles) {
        const Vector2 p = RayToEdge(r, a);
        mesh.vertices.push_back({p, uvOf(p), Color::White()});
    }
    // Vertex 0 is the centre and the rest are edge points, so each neighbouring pair forms a
    // triangle with it: three angles give two triangles.
    for (size_t i = 1; i + 1 < mesh.vertices.size(); ++i) {
        mesh.indices.push_back(0);
        mesh.indices.push_back(static_cast<std::uint16_t>(i));
        mesh.indices.push_back(static_cast<std::uint16_t>(i + 1));
    }
    out.push_back(std::move(mesh));
}

// ---- Text -----------------------------------------------------------------

namespace {

std::vector<TextRun> RunsOf(const Text& t) {
    // The text's own colour and size are handed to the parser as the starting style; plain text
    // becomes a single run, or none when empty.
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

const TextLayout& Text::CachedLayout(LayoutCache& cache, Rect box, bool wrap, bool truncate) const {
    // Every input of the layout must appear in this comparison and be stored below, or a change to
    // it would leave a stale layout on screen. The tint is left out because it is multiplied in at
    // draw time, so fading a label does not lay it out again. The returned reference points into
    // the cache and its contents change on the next miss.
    LayoutKey& k = cache.key;
    if (cache.valid && k.metricsVersion == FontMetricsVersion() && k.fontSize == fontSize &&
        k.alignment == alignment && k.supportRichText == supportRichText && k.wrap == wrap &&
        k.truncate == truncate && SameBits(k.lineSpacing, lineSpacing) &&
        SameBits(k.color, color) && SameBits(k.box, box) && k.text == text && k.font == font)
        return cache.layout;
    cache.layout = LayoutText(RunsOf(*this), box, alignment, wrap, truncate, lineSpacing, font);
    k.text = text;
    k.font = font;
    k.fontSize = fontSize;
    k.alignment = alignment;
    k.supportRichText = supportRichText;
    k.wrap = wrap;
    k.truncate = truncate;
    k.lineSpacing = lineSpacing;
    k.color = color;
    k.box = box;
    k.metricsVersion = FontMetricsVersion();
    cache.valid = true;
    return cache.layout;
}

const TextLayout& Text::CachedLayout() const {
    const RectTransform* rt = rectTransform();
    return CachedLayout(m_Drawn, rt ? rt->rect() : Rect{},
                        horizontalOverflow == HorizontalWrapMode::Wrap,
                        verticalOverflow == VerticalWrapMode::Truncate);
}

TextLayout Text::Layout() const {
    return CachedLayout();
}

float Text::preferredWidth() const {
    // Without wrapping or truncation the empty box does not limit the lines.
    return CachedLayout(m_Unwrapped, {}, false, false).width;
}

float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    // Truncation is off whatever verticalOverflow says, so lines that do not fit the current
    // height still count.
    return CachedLayout(m_Wrapped, rt ? rt->rect() : Rect{},
                        horizontalOverflow == HorizontalWrapMode::Wrap, false)
        .height;
}

void Text::AppendDrawItems(std::vector<DrawItem>& out, const Affine& toScreen,
                           Color multiplier) const {
    for (const TextLayoutRun& r : CachedLayout().runs) {
        // The colour comes from the run, since rich text can give parts of a label their own. The
        // layout has already applied the alignment when placing the box, so the item is simply
        // drawn from its box's left.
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
