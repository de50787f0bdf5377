/*
 * Draws a list of quads, meshes and text through an SDL renderer, cut by a stack of nested clip
 * rectangles. DrawRange works out an item's transform to the screen and hands it on by kind;
 * pictures then go either through a plain rectangle copy when upright or through triangles in the
 * shared vertex and index buffers. Item coordinates have y running up while SDL's runs down, so
 * ToScreen flips them using the output height, which must be set by BeginDrawing or UseOutputSize
 * first. An empty clip cannot be left to SDL here, so the drawing methods test the top of the
 * stack themselves. Bounds follows the same geometry without drawing.
 */
#include "backend/sdl/SdlDraw.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/Sprite.h"

namespace engine {

// Channels outside 0 to 1 are clamped before scaling, as a cast of a larger value would wrap in 8
// bits; 0.5 becomes 127.5 and rounds to 128.
SDL_Color ToSdl(Color c) {
    auto ch = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Products are not clamped here; ToSdl does that when the colour is finally converted.
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

namespace {

struct TextLine {
    std::vector<TextRun> runs;
};

// Cuts the runs at newlines while each part keeps its run's colour, size and weight. "a\n\nb"
// gives three lines, the middle one without runs; DrawText still gives that one its height, so
// blank lines show.
std::vector<TextLine> SplitLines(const std::vector<TextRun>& runs) {
    std::vector<TextLine> lines(1);
    for (const TextRun& run : runs) {
        std::size_t start = 0;
        while (true) {
            const std::size_t nl = run.text.find('\n', start);
            TextRun part = run;
            // With no newline left, npos as the length takes the rest of the run.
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

/// Whether the mesh is upright white rectangles, four vertices each (lower
/// left, upper left, upper right, lower right) with their uvs running the same way.
bool UprightQuads(const std::vector<DrawVertex>& vs, const std::vector<int>& idx) {
    // Six indices per four vertices: 8 vertices need exactly 12. An empty mesh is refused too, so
    // the caller falls back to the triangle path.
    if (vs.empty() || vs.size() % 4 != 0 || idx.size() != vs.size() / 4 * 6)
        return false;
    // The second quad must therefore be indexed 4, 5, 6, 4, 6, 7; the same triangles in another
    // order are not recognised.
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (std::size_t q = 0; q < vs.size(); q += 4) {
        for (int k = 0; k < 6; ++k)
            if (idx[q / 4 * 6 + static_cast<std::size_t>(k)] != static_cast<int>(q) + kOrder[k])
                return false;
        const DrawVertex* v = &vs[q];
        // A plain copy has one tint for the whole picture, so vertex colours other than white need
        // the triangle path.
        for (int k = 0; k < 4; ++k)
            if (v[k].color != Color::White())
                return false;
        // The comparisons are exact: corners that differ by a rounding error send the whole mesh
        // to the triangle path, which still draws it.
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

// A negative width marks a box that holds no point yet. The first point makes it a box of zero
// size, and later ones stretch it: after (10, 5), the point (4, 9) gives x 4, y 5, w 6, h 4.
void Grow(SDL_FRect& box, SDL_FPoint p) {
    if (box.w < 0) {
        box = {p.x, p.y, 0, 0};
        return;
    }
    // The far edges are taken before x and y move, since they are computed from the old origin.
    const float x1 = std::max(box.x + box.w, p.x), y1 = std::max(box.y + box.h, p.y);
    box.x = std::min(box.x, p.x);
    box.y = std::min(box.y, p.y);
    box.w = x1 - box.x;
    box.h = y1 - box.y;
}
}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, SdlTextures& textures,
                     const SdlPresenterSettings& settings, bool copyStretched)
    : m_Renderer(renderer),
      m_Textures(textures),
      m_Settings(settings),
      m_CopyStretched(copyStretched) {}

// Sets the size without touching the renderer, for Bounds outside a drawing pass; the next
// BeginDrawing replaces it.
void SdlDrawer::UseOutputSize(int w, int h) {
    m_OutW = w;
    m_OutH = h;
}

void SdlDrawer::EndDrawing() {
    m_Clips.clear();
    ApplyClip();
}

// Keeps the output size and blend mode as they were last set, since it does not call BeginDrawing.
void SdlDrawer::DrawWithin(const DrawList& list, const SDL_Rect& area,
                           const std::vector<char>& skip) {
    m_Clips.assign(1, area);
    // The area sits at the bottom of the stack, and this base stops a surplus PopClip in the list
    // from removing it and drawing outside.
    m_ClipBase = 1;
    ApplyClip();
    DrawRange(list, 0, list.items.size(), &skip);
    m_ClipBase = 0;
    EndDrawing();
}

// The transform's result has its origin at the bottom left. On an output 720 high, a y of 100
// becomes 620.
SDL_FPoint SdlDrawer::ToScreen(const Affine& m, Vector2 p) const {
    const Vector2 s = m.Apply(p);
    return {s.x, static_cast<float>(m_OutH) - s.y};
}

// Draws the buffered triangles, with a null texture meaning flat colour. The buffers are emptied
// even when an empty clip hides the triangles, so nothing is carried into the next item.
void SdlDrawer::FlushGeometry(SDL_Texture* texture) {
    if (!m_Indices.empty() && !(m_Clips.size() && m_Clips.back().w <= 0))
        SDL_RenderGeometry(m_Renderer, texture, m_Verts.data(), static_cast<int>(m_Verts.size()),
                           m_Indices.data(), static_cast<int>(m_Indices.size()));
    m_Verts.clear();
    m_Indices.clear();
}

/// Draws local vertices (positions and sprite uvs) with the item's sprite or flat.
void SdlDrawer::DrawTextured(const DrawItem& item, const Affine& m,
                             const std::vector<DrawVertex>& vs, const std::vector<int>& idx,
                             Rect localBounds, Rect uvBounds, bool wholeQuad) {
    // Without a sprite these defaults stay: the texture is null, and the picture size of 1 keeps
    // the uv division below valid though its result is unused.
    SDL_Texture* texture = nullptr;
    Rect spr;
    float picW = 1, picH = 1;
    const TextureLru::Entry* e = nullptr;
    if (item.sprite) {
        const Sprite& sp = *item.sprite;
        int pw = 0, ph = 0;
        if (!m_Textures.PictureSize(sp.texturePath(), pw, ph))
            return;
        picW = static_cast<float>(pw);
        picH = static_cast<float>(ph);
        spr = sp.rect();
        // A sprite without a usable rect shows the whole picture.
        if (spr.width <= 0 || spr.height <= 0)
            spr = {0, 0, picW, picH};
        if (sp.isVector()) {
            // Screen pixels per picture pixel along each local axis, so that a vector picture is
            // rasterised for the size it is shown at. A sprite 100 wide, drawn over 50 local units
            // under a scale of 4, gives 200 / 100 = 2. The lower bound avoids dividing by zero
            // when all uvs coincide.
            const float sx = std::hypot(m.a, m.b) * localBounds.width /
                             std::max(uvBounds.width * spr.width, 1e-6f);
            const float sy = std::hypot(m.c, m.d) * localBounds.height /
                             std::max(uvBounds.height * spr.height, 1e-6f);
            // The larger axis decides, so a picture stretched unevenly is not short of pixels
            // along its longer side.
            e = m_Textures.Vector(sp.texturePath(), pw, ph, std::max(sx, sy));
        } else {
            e = m_Textures.Png(sp.texturePath());
        }
        if (!e)
            return;
        texture = e->texture;
    }
    // Only the off-diagonal terms matter: mirrored items count as upright and are flipped in
    // CopyUpright, while a quarter turn does not and goes through triangles.
    const bool upright = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
    if (wholeQuad && texture && upright) {
        CopyUpright(item, m, vs, *e, spr, picW, picH);
        return;
    }
    // A sliced or filled image is a mesh of upright rectangles: copied one by
    // one, as the software m_Renderer's large stretched triangles sample
    // outside their part of the picture and draw streaks of its corners.
    if (!wholeQuad && texture && upright && UprightQuads(vs, idx)) {
        // The uvs run from 0 to 1 within the sprite, so they are scaled to its rect in picture
        // pixels: with a rect at x 10 and 40 wide, uvs 0.25 to 0.5 select x 20 to 30.
        for (std::size_t q = 0; q < vs.size(); q += 4) {
            const Vector2 a = vs[q].uv, c = vs[q + 2].uv;
            const Rect part{spr.x + a.x * spr.width, spr.y + a.y * spr.height,
                            (c.x - a.x) * spr.width, (c.y - a.y) * spr.height};
            const std::vector<DrawVertex> quad(vs.begin() + static_cast<std::ptrdiff_t>(q),
                                               vs.begin() + static_cast<std::ptrdiff_t>(q + 4));
            // A part with no area in the picture is dropped here, because CopyUpright would widen
            // its source to one pixel and smear it over the destination.
            if (part.width > 0 && part.height > 0)
                CopyUpright(item, m, quad, *e, part, picW, picH, true);
        }
        return;
    }
    m_Verts.clear();
    m_Indices.assign(idx.begin(), idx.end());
    for (const DrawVertex& v : vs) {
        SDL_Vertex out;
        out.position = ToScreen(m, v.position);
        out.color = ToSdl(Times(item.color, v.color));
        // Sprite rects count from the picture's bottom and texture rows from the top, hence the 1
        // minus. For a picture 100 high and a rect from 20 to 50, the upper edge is at 1 - 50/100
        // = 0.5.
        out.tex_coord = {(spr.x + v.uv.x * spr.width) / picW,
                         1.0f - (spr.y + v.uv.y * spr.height) / picH};
        m_Verts.push_back(out);
    }
    FlushGeometry(texture);
}

// An upright sprite is a plain scaled copy: the software m_Renderer maps the
// two triangles of a quad slightly apart, which shows as a diagonal seam.
void SdlDrawer::CopyUpright(const DrawItem& item, const Affine& m,
                            const std::vector<DrawVertex>& vs, const TextureLru::Entry& e, Rect spr,
                            float picW, float picH, bool wholePixels) {
    // Vertices 0 and 2 are opposite corners in both vertex orders in use, DrawQuad's and that of
    // UprightQuads.
    SDL_FPoint p0 = ToScreen(m, vs[0].position);
    SDL_FPoint p2 = ToScreen(m, vs[2].position);
    if (wholePixels) {
        // Neighbouring parts then meet on one pixel edge, with no gap between them.
        p0 = {std::round(p0.x), std::round(p0.y)};
        p2 = {std::round(p2.x), std::round(p2.y)};
        // A part that rounds to no width or height would cover no pixel.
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
    // The texture may hold the picture at another size, as a rasterised vector does. With a
    // picture 100 wide in a texture of 250 the factor is 2.5, and a part at x 20 starts at texel
    // 50.
    const float kx = static_cast<float>(e.width) / picW;
    const float ky = static_cast<float>(e.height) / picH;
    // The top row is measured from the picture's upper edge, and at least one texel is kept so
    // that a very thin part still has something to copy.
    const SDL_Rect src{static_cast<int>(std::lround(spr.x * kx)),
                       static_cast<int>(std::lround((picH - spr.y - spr.height) * ky)),
                       std::max(1, static_cast<int>(std::lround(spr.width * kx))),
                       std::max(1, static_cast<int>(std::lround(spr.height * ky)))};
    // Tested before any stretched copy is made, so hidden items cost none.
    if (m_Clips.size() && m_Clips.back().w <= 0)
        return;
    const SDL_Color c = ToSdl(item.color);
    SDL_Texture* texture = e.texture;
    const SDL_Rect* from = &src;
    if (m_CopyStretched) {
        // The software m_Renderer truncates the rect it draws into; a copy of
        // the part already at that size and facing is drawn by its fast
        // blend, where a stretched or flipped one blends pixel by pixel in
        // plain C (through scratch surfaces when flipped or off the edge).
        const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                          static_cast<int>(dst.h)};
        if (at.w > 0 && at.h > 0 && (at.w != src.w || at.h != src.h || flip != SDL_FLIP_NONE)) {
            bool retargeted = false;
            const TextureLru::Entry* s = m_Textures.Stretched(e, src, at.w, at.h, flip, retargeted);
            // Another target loses its clip, so the stack's is set again.
            if (retargeted)
                ApplyClip();
            // If no stretched copy comes back, the original texture, source and flip stay in use.
            // A stretched one is already cut to the part and flipped, so it is drawn whole and
            // without a flip.
            if (s) {
                texture = s->texture;
                from = nullptr;
                flip = SDL_FLIP_NONE;
            }
        }
    }
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(m_Renderer, texture, from, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    // The tint belongs to the texture, which the cache may hand to other items, so it is put back
    // to neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

void SdlDrawer::DrawQuad(const DrawItem& item, const Affine& m) {
    const Rect r = item.rect;
    const std::vector<DrawVertex> vs = {{{r.xMin(), r.yMin()}, {0, 0}, Color::White()},
                                        {{r.xMax(), r.yMin()}, {1, 0}, Color::White()},
                                        {{r.xMax(), r.yMax()}, {1, 1}, Color::White()},
                                        {{r.xMin(), r.yMax()}, {0, 1}, Color::White()}};
    static const std::vector<int> kIdx = {0, 1, 2, 0, 2, 3};
    DrawTextured(item, m, vs, kIdx, r, {0, 0, 1, 1}, true);
}

// Measures the mesh's extents in local units and in uvs, which DrawTextured compares to choose the
// size of a vector picture, and widens the indices to int for SDL.
void SdlDrawer::DrawMesh(const DrawItem& item, const Affine& m) {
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

// Works in two passes: the first renders the pieces and measures the lines, the second places
// them, since alignment needs the widths and the total height beforehand.
void SdlDrawer::DrawText(const DrawItem& item, const Affine& m, SDL_FRect* box) {
    if (!m_TextReady || item.text.empty() || item.fontSize <= 0)
        return;
    // The root of the determinant is the transform's mean scale, unaffected by rotation: scales of
    // 2 and 8 give 4. The negated test below also rejects NaN.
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
            // Glyphs are rendered at their screen size to stay sharp. Size 21 at a scale of 1.5 is
            // 31.5, rendered at 32 pixels; above 400 the texture is enlarged instead.
            const int px = std::clamp(static_cast<int>(std::lround(run.fontSize * unit)), 1, 400);
            // The chosen font comes first, then the fallbacks. The faces are built in the same
            // order, because piece.font is used as an index into these paths.
            std::vector<std::string> paths{ResolveFont(m_Settings, item.font, run.bold)};
            paths.insert(paths.end(), m_Textures.fallbackPaths().begin(),
                         m_Textures.fallbackPaths().end());
            std::vector<TTF_Font*> faces;
            faces.reserve(paths.size());
            for (const std::string& path : paths)
                faces.push_back(m_Textures.Font(path, px));
            for (const FontPiece& piece : SplitByFont(run.text, faces)) {
                const auto* tex = m_Textures.Text(piece.text, paths[piece.font], px);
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
    // The nine alignments count row by row from the upper left: 5 gives column 2 and row 1,
    // right-aligned at mid height.
    const int a = static_cast<int>(item.align);
    const int col = a % 3, row = a / 3;  // UpperLeft .. LowerRight
    // The upper edge of the whole block in local units, where y runs up; lines then step downwards
    // from it.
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
            // Measuring shares the layout with drawing, so the box matches what would be drawn. It
            // still has to advance x for the next piece.
            if (box) {
                for (const DrawVertex& v : vs)
                    Grow(*box, ToScreen(m, v.position));
                x += p.w;
                continue;
            }
            m_Verts.clear();
            m_Indices = {0, 1, 2, 0, 2, 3};
            for (const DrawVertex& v : vs)
                m_Verts.push_back(
                    {ToScreen(m, v.position), ToSdl(v.color), {v.uv.x, 1.0f - v.uv.y}});
            FlushGeometry(p.tex->texture);
            x += p.w;
        }
        top -= line.height;
    }
}

// Takes the upright box around the transformed corners, so a turned item gets a larger box than it
// fills. Clips are not taken into account, and clip items themselves keep the negative width that
// means nowhere.
SDL_FRect SdlDrawer::Bounds(const DrawItem& item, const Affine& m) {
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

// SDL clips only to upright rectangles, so a turned rect clips to the box around its corners.
void SdlDrawer::PushClip(const DrawItem& item, const Affine& m) {
    const Rect r = item.rect;
    const SDL_FPoint c[4] = {ToScreen(m, {r.xMin(), r.yMin()}), ToScreen(m, {r.xMax(), r.yMin()}),
                             ToScreen(m, {r.xMax(), r.yMax()}), ToScreen(m, {r.xMin(), r.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const SDL_FPoint& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    SDL_Rect clip{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
    // Both edges are rounded and then subtracted, so neighbouring clips share an edge: 10.4 to
    // 20.6 gives x 10 and width 11, where rounding the width alone would give 10.
    clip.w = static_cast<int>(std::lround(x1)) - clip.x;
    clip.h = static_cast<int>(std::lround(y1)) - clip.y;
    // Intersecting with the top alone is enough, as it already lies within the clips below. Inside
    // an empty clip, further ones stay empty.
    if (!m_Clips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&m_Clips.back(), &clip, &both))
            both = {0, 0, 0, 0};
        clip = both;
    }
    // An empty height also zeroes the width, because the drawing methods test only the width.
    if (clip.w <= 0 || clip.h <= 0)
        clip = {0, 0, 0, 0};
    // Pushed even when empty, so that the matching PopClip removes this entry and not its parent.
    m_Clips.push_back(clip);
    ApplyClip();
}

void SdlDrawer::PopClip() {
    if (m_Clips.size() > m_ClipBase)
        m_Clips.pop_back();
    ApplyClip();
}

void SdlDrawer::ApplyClip() {
    if (m_Clips.empty() || m_Clips.back().w <= 0)
        SDL_RenderSetClipRect(m_Renderer, nullptr);  // empty m_Clips skip drawing instead
    else
        SDL_RenderSetClipRect(m_Renderer, &m_Clips.back());
}

void RenderSize(SDL_Renderer* renderer, int& w, int& h) {
    w = h = 0;
    // The logical size is used only when drawing to the window itself and when one is set; SDL
    // reports 0 by 0 otherwise, and the output's size is taken.
    if (!SDL_GetRenderTarget(renderer)) {
        SDL_RenderGetLogicalSize(renderer, &w, &h);
        if (w > 0 && h > 0)
            return;
    }
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        w = h = 0;
}

void SdlDrawer::BeginDrawing() {
    RenderSize(m_Renderer, m_OutW, m_OutH);
    // Applies to shapes without a texture; textures carry their own blend mode.
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    m_Clips.clear();
    ApplyClip();
}

void SdlDrawer::DrawItems(const DrawList& list) {
    BeginDrawing();
    DrawRange(list, 0, list.items.size());
    EndDrawing();
}

void SdlDrawer::DrawRange(const DrawList& list, std::size_t begin, std::size_t end,
                          const std::vector<char>* skip) {
    for (std::size_t i = begin; i < end && i < list.items.size(); ++i) {
        // Marks beyond the end of skip count as unset. Clip items can be skipped too, so a push
        // and its pop must be marked alike or the stack goes out of step.
        if (skip && i < skip->size() && (*skip)[i])
            continue;
        const DrawItem& item = list.items[i];
        // World items go from local to world and then to the screen; the others carry a transform
        // that leads straight to the screen.
        const Affine m =
            item.space == DrawSpace::World ? list.worldToScreen * item.transform : item.transform;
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
}  // namespace engine
