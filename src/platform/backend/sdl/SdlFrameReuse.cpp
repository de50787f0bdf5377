#include "backend/sdl/SdlFrameReuse.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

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

bool IsClip(DrawItemKind k) {
    return k == DrawItemKind::PushClip || k == DrawItemKind::PopClip;
}

/// Flat shapes are filled pixel by pixel, so a clip cuts them without
/// changing a pixel inside it; pictures are scaled copies, sampled anew.
bool CutsExactly(const DrawItem& item) {
    return item.sprite == nullptr &&
           (item.kind == DrawItemKind::Quad || item.kind == DrawItemKind::Mesh);
}

bool Holds(const SDL_Rect& r, const SDL_Rect& b) {
    return b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h;
}

/// The last item a clip opened at `i` cuts (`i` itself for other items).
std::size_t ScopeEnd(const FrameKey& f, std::size_t i) {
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

bool ClearOf(const SDL_FRect& box, const std::vector<SDL_FRect>& others) {
    for (const SDL_FRect& l : others)
        if (!(box.x >= l.x + l.w || l.x >= box.x + box.w || box.y >= l.y + l.h ||
              l.y >= box.y + box.h))
            return false;
    return true;
}

}  // namespace

void ItemKey::Set(const DrawItem& item, const Affine& toScreen) {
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

void FrameKey::Build(const DrawList& list, const DrawList& overlay, int width, int height) {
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

bool FrameKey::SameFrame(const FrameKey& o) const {
    return w == o.w && h == o.h && Same(clear, o.clear) && count == o.count &&
           listItems == o.listItems && SamePrefix(o, count) == count;
}

std::size_t FrameKey::SamePrefix(const FrameKey& o, std::size_t limit) const {
    limit = std::min({limit, count, o.count});
    std::size_t k = 0;
    while (k < limit && Same(items[k], o.items[k]))
        ++k;
    return k;
}

SdlFrameReuse::SdlFrameReuse(SDL_Renderer* renderer, SdlDrawer& drawer,
                             const SdlPresenterSettings& settings)
    : m_Renderer(renderer),
      m_Drawer(drawer),
      m_Settings(settings),
      m_KeepsStart(SoftwareWithTargets(renderer)) {}

SdlFrameReuse::~SdlFrameReuse() {
    DropKept();
    DropBase();
}

void SdlFrameReuse::Invalidate() {
    m_LastValid = false;
    m_LastBoxes.clear();
    DropKept();
    DropBase();
}

/// Makes `tex` a render target of the screen's size (made anew when the
/// size changed) and draws into it; false when it can't.
bool SdlFrameReuse::TargetScreenTexture(SDL_Texture*& tex, int& w, int& h) {
    if (!tex || w != m_Cur.w || h != m_Cur.h) {
        if (tex)
            SDL_DestroyTexture(tex);
        tex =
            SDL_CreateTexture(m_Renderer, KeptFormat(), SDL_TEXTUREACCESS_TARGET, m_Cur.w, m_Cur.h);
        if (!tex)
            return false;
        w = m_Cur.w;
        h = m_Cur.h;
    }
    return SDL_SetRenderTarget(m_Renderer, tex) == 0;
}

void SdlFrameReuse::DropKept() {
    if (m_Kept)
        SDL_DestroyTexture(m_Kept);
    m_Kept = nullptr;
    m_KeptCount = 0;
}

bool SdlFrameReuse::SoftwareWithTargets(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
           (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

Uint32 SdlFrameReuse::KeptFormat() const {
    if (m_Settings.keptStartFormat != 0)
        return m_Settings.keptStartFormat;
    if (SDL_Window* w = SDL_RenderGetWindow(m_Renderer))
        return SDL_GetWindowPixelFormat(w);
    return SDL_PIXELFORMAT_ARGB8888;
}

/// Whether the kept texture still stands for items of this frame: each
/// kept item is there unchanged, outside clips, and clear of every item
/// before it that is drawn afresh. Marks the kept items in `m_KeepMask`.
bool SdlFrameReuse::KeptStillHolds(const DrawList& list) {
    if (!m_Kept || m_KeptW != m_Cur.w || m_KeptH != m_Cur.h || !Same(m_KeptClear, m_Cur.clear))
        return false;
    m_KeepMask.assign(list.items.size(), 0);
    for (std::size_t j = 0; j < m_KeptCount; ++j) {
        const std::size_t i = m_KeptIdx[j];
        if (i >= m_Cur.listItems || !Same(m_KeptItems[j], m_Cur.items[i]) || m_DepthAt[i] != 0)
            return false;
        m_KeepMask[i] = 1;
    }
    m_Live.clear();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (m_Boxes[i].w < 0)
            continue;
        if (!m_KeepMask[i]) {
            m_Live.push_back(m_Boxes[i]);
        } else if (!Clear(m_Boxes[i])) {
            return false;
        }
    }
    return true;
}

bool SdlFrameReuse::Clear(const SDL_FRect& box) const {
    return ClearOf(box, m_Live);
}

void SdlFrameReuse::DropBase() {
    if (m_Base)
        SDL_DestroyTexture(m_Base);
    m_Base = nullptr;
    m_BaseItems.clear();
}

bool SdlFrameReuse::BaseHolds() const {
    if (!m_Base || m_BaseW != m_Cur.w || m_BaseH != m_Cur.h || !Same(m_BaseClear, m_Cur.clear) ||
        m_BaseItems.size() > m_Cur.listItems)
        return false;
    for (std::size_t j = 0; j < m_BaseItems.size(); ++j)
        if (!Same(m_BaseItems[j], m_Cur.items[j]))
            return false;
    return true;
}

/// Draws items [0, count) into the base texture, from the clear colour.
bool SdlFrameReuse::KeepBase(const DrawList& list, std::size_t count) {
    if (!TargetScreenTexture(m_Base, m_BaseW, m_BaseH)) {
        DropBase();
        return false;
    }
    const SDL_Color c = ToSdl(list.clearColor);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(m_Renderer);
    m_Drawer.BeginDrawing();
    m_Drawer.DrawRange(list, 0, count);
    SDL_SetRenderTarget(m_Renderer, nullptr);
    m_BaseClear = list.clearColor;
    m_BaseItems.assign(m_Cur.items.begin(),
                       m_Cur.items.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

/// Draws the items `m_KeepIdx` names into the kept texture, from the clear
/// colour or from the base texture when they begin with its items.
bool SdlFrameReuse::Keep(const DrawList& list) {
    std::size_t lead = 0;
    while (lead < m_KeepIdx.size() && m_KeepIdx[lead] == lead)
        ++lead;
    const bool fromBase =
        lead > 0 && ((BaseHolds() && m_BaseItems.size() == lead) || KeepBase(list, lead));
    if (!TargetScreenTexture(m_Kept, m_KeptW, m_KeptH)) {
        DropKept();
        return false;
    }
    const SDL_Color c = ToSdl(list.clearColor);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    if (fromBase) {
        SDL_SetTextureBlendMode(m_Base, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_Renderer, m_Base, nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(m_Renderer);
    }
    m_Drawer.BeginDrawing();
    m_KeptItems.clear();
    m_KeptIdx = m_KeepIdx;
    for (std::size_t j = 0; j < m_KeepIdx.size(); ++j) {
        const std::size_t i = m_KeepIdx[j];
        if (!fromBase || j >= lead)
            m_Drawer.DrawRange(list, i, i + 1);
        m_KeptItems.push_back(m_Cur.items[i]);
    }
    SDL_SetRenderTarget(m_Renderer, nullptr);
    m_KeptClear = list.clearColor;
    m_KeptCount = m_KeepIdx.size();
    return true;
}

/// Each item's screen box (w < 0: draws nothing) and clip depth.
void SdlFrameReuse::MeasureItems(const DrawList& list) {
    m_Boxes.resize(list.items.size());
    m_DepthAt.resize(list.items.size());
    m_Drawer.UseOutputSize(m_Cur.w, m_Cur.h);
    int depth = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        m_Boxes[i] = {0, 0, -1, -1};
        if (item.kind == DrawItemKind::PushClip)
            ++depth;
        m_DepthAt[i] = depth;
        if (item.kind == DrawItemKind::PopClip)
            depth = std::max(0, depth - 1);
        if (item.kind == DrawItemKind::PushClip || item.kind == DrawItemKind::PopClip)
            continue;
        const Affine m =
            item.space == DrawSpace::World ? list.worldToScreen * item.transform : item.transform;
        const SDL_FRect box = m_Drawer.Bounds(item, m);
        // Rounding and the rasterisers' edges reach a pixel or so past the box.
        if (box.w >= 0)
            m_Boxes[i] = {box.x - 2, box.y - 2, box.w + 4, box.h + 4};
    }
}

/// The items to draw once into the kept texture and copy: still since the
/// last frame, outside every clip, and touching no pixel of an item before
/// them that is drawn afresh (so drawing them first changes nothing). To
/// keep the choice steady while pieces move, an item is chosen only when it
/// could be kept in the last frame too. Fills `m_KeepIdx` and `m_KeepMask`.
void SdlFrameReuse::ChooseKept(const DrawList& list) {
    m_Eligible.assign(list.items.size(), 0);
    m_KeepMask.assign(list.items.size(), 0);
    m_KeepIdx.clear();
    std::vector<SDL_FRect>& notChosen = m_Live;
    notChosen.clear();
    m_Candidates.clear();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (m_Boxes[i].w < 0)
            continue;
        const bool still = i < m_Last.listItems && Same(m_Cur.items[i], m_Last.items[i]);
        const bool clear = Clear(m_Boxes[i]);
        // Could be kept on its own: nothing that changed lies under it.
        const bool couldKeep = still && m_DepthAt[i] == 0 && ClearOf(m_Boxes[i], m_Candidates);
        if (couldKeep)
            m_Eligible[i] = 1;
        else
            m_Candidates.push_back(m_Boxes[i]);
        if (couldKeep && clear && i < m_LastEligible.size() && m_LastEligible[i]) {
            m_KeepMask[i] = 1;
            m_KeepIdx.push_back(i);
        } else {
            notChosen.push_back(m_Boxes[i]);
        }
    }
}

/// The pixels of a box on the screen (w 0: none).
SDL_Rect SdlFrameReuse::OnScreen(const SDL_FRect& b) const {
    if (b.w < 0)
        return {0, 0, 0, 0};
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y)));
    const int x1 = std::min(m_Cur.w, static_cast<int>(std::ceil(b.x + b.w)));
    const int y1 = std::min(m_Cur.h, static_cast<int>(std::ceil(b.y + b.h)));
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

/// The rects where this frame differs from the last, grown until every
/// picture or text drawn afresh that touches one lies wholly inside it (so no
/// clip cuts a scaled picture, which would sample it differently) and none
/// overlap (so no item is drawn twice). Flat shapes are cut where they lie.
void SdlFrameReuse::FindDamage(const DrawList& list) {
    m_Damage.clear();
    const std::size_t n = m_Cur.listItems, m = m_Last.listItems;
    auto add = [this](const SDL_FRect& b) {
        const SDL_Rect r = OnScreen(b);
        if (r.w > 0)
            m_Damage.push_back(r);
    };
    for (std::size_t i = 0; i < std::max(n, m); ++i) {
        if (i < n && i < m && Same(m_Cur.items[i], m_Last.items[i]))
            continue;
        // A clip that changed may change all it cuts, up to its end.
        if (i < m)
            for (std::size_t j = i, e = ScopeEnd(m_Last, i); j <= e; ++j)
                add(m_LastBoxes[j]);
        if (i < n)
            for (std::size_t j = i, e = ScopeEnd(m_Cur, i); j <= e; ++j)
                add(m_Boxes[j]);
    }
    m_OnScreen.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_OnScreen[i] = m_KeepMask[i] ? SDL_Rect{0, 0, 0, 0} : OnScreen(m_Boxes[i]);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < n; ++i) {
            const SDL_Rect& b = m_OnScreen[i];
            if (b.w <= 0 || CutsExactly(list.items[i]))
                continue;
            for (SDL_Rect& r : m_Damage)
                if (SDL_HasIntersection(&r, &b) && !Holds(r, b)) {
                    SDL_UnionRect(&r, &b, &r);
                    grew = true;
                }
        }
        for (std::size_t a = 0; a < m_Damage.size(); ++a)
            for (std::size_t b = a + 1; b < m_Damage.size();)
                if (SDL_HasIntersection(&m_Damage[a], &m_Damage[b])) {
                    SDL_UnionRect(&m_Damage[a], &m_Damage[b], &m_Damage[a]);
                    m_Damage.erase(m_Damage.begin() + static_cast<std::ptrdiff_t>(b));
                    grew = true;
                } else {
                    ++b;
                }
    }
}

/// Redraws the damaged rects only: the kept texture copied back, then the
/// other items that lie in each rect, in order. Outside them the renderer
/// still holds the last frame, which was the same there.
void SdlFrameReuse::DrawDamage(const DrawList& list, SDL_Texture* under) {
    SDL_SetTextureBlendMode(under, SDL_BLENDMODE_NONE);
    int outW = 0, outH = 0;
    RenderSize(m_Renderer, outW, outH);
    m_Drawer.UseOutputSize(outW, outH);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    std::size_t area = 0;
    for (const SDL_Rect& r : m_Damage) {
        area += static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
        SDL_RenderSetClipRect(m_Renderer, &r);
        SDL_RenderCopy(m_Renderer, under, &r, &r);
        m_SkipMask.assign(list.items.size(), 1);
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (IsClip(list.items[i].kind)) {
                m_SkipMask[i] = 0;
            } else if (m_OnScreen[i].w > 0 && SDL_HasIntersection(&r, &m_OnScreen[i])) {
                m_SkipMask[i] = 0;
                ++m_Stats.drawnItems;
            }
        }
        m_Drawer.DrawWithin(list, r, m_SkipMask);
    }
    m_Stats.damagedPixels = static_cast<int>(area);
}

bool SdlFrameReuse::DrawFrame(const DrawList& list, const DrawList& overlay) {
    m_Stats = {};
    int w = 0, h = 0;
    RenderSize(m_Renderer, w, h);
    m_Cur.Build(list, overlay, w, h);
    if (m_LastValid && m_Cur.SameFrame(m_Last)) {
        m_Stats.skipped = true;
        return false;
    }
    bool useKept = false;
    const bool comparable = m_LastValid && m_Cur.w == m_Last.w && m_Cur.h == m_Last.h &&
                            Same(m_Cur.clear, m_Last.clear);
    m_Eligible.clear();
    if (m_KeepsStart && comparable) {
        MeasureItems(list);
        ChooseKept(list);
        const std::vector<char> chosen = m_KeepMask;
        useKept = KeptStillHolds(list);
        // Kept anew once the same choice has held for two frames running, when
        // the kept texture no longer stands, or for a third of a second when
        // more can be kept: in a song pieces stop and move again every few
        // frames, and each keeping draws the whole screen.
        constexpr int kHeldForMore = 20;
        m_ChoiceHeld = m_KeepIdx == m_LastKeepIdx ? m_ChoiceHeld + 1 : 0;
        const bool more = useKept && m_KeepIdx.size() > m_KeptCount;
        if (!m_KeepIdx.empty() &&
            ((!useKept && m_ChoiceHeld >= 1) || (more && m_ChoiceHeld >= kHeldForMore))) {
            m_KeepMask = chosen;
            useKept = m_Stats.cacheRebuilt = Keep(list);
        }
    }
    if (!useKept)
        DropKept();
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    const bool overBase = !useKept && m_KeepsStart && comparable && BaseHolds();
    // Only the changed rects are drawn when the frame is drawn over a kept
    // texture and no overlay lies over it or the last. Which items that
    // texture holds doesn't matter: outside the rects the last frame's
    // pixels are this frame's, and inside them it is drawn as a whole.
    const Under under = useKept ? Under::Kept : overBase ? Under::Base : Under::Nothing;
    const std::size_t underCount = useKept ? m_KeptCount : overBase ? m_BaseItems.size() : 0;
    const bool damaged = under != Under::Nothing && overlay.items.empty() &&
                         m_Last.count == m_Last.listItems && m_LastBoxes.size() == m_Last.listItems;
    if (damaged && under == Under::Base) {
        m_KeepMask.assign(list.items.size(), 0);
        std::fill_n(m_KeepMask.begin(), underCount, 1);
    }
    m_Stats.damagedPixels = m_Cur.w * m_Cur.h;
    if (damaged) {
        FindDamage(list);
        m_Stats.cachedItems = static_cast<int>(underCount);
        DrawDamage(list, under == Under::Kept ? m_Kept : m_Base);
    } else if (overBase) {
        // The kept texture no longer stands, but the list's start does.
        SDL_SetTextureBlendMode(m_Base, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_Renderer, m_Base, nullptr, nullptr);
        m_Drawer.BeginDrawing();
        m_Drawer.DrawRange(list, m_BaseItems.size(), list.items.size());
        m_Drawer.EndDrawing();
        m_Stats.cachedItems = static_cast<int>(m_BaseItems.size());
        m_Stats.drawnItems = static_cast<int>(list.items.size() - m_BaseItems.size());
    } else if (useKept) {
        SDL_SetTextureBlendMode(m_Kept, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_Renderer, m_Kept, nullptr, nullptr);
        m_Drawer.BeginDrawing();
        m_Drawer.DrawRange(list, 0, list.items.size(), &m_KeepMask);
        m_Drawer.EndDrawing();
        m_Stats.cachedItems = static_cast<int>(m_KeptCount);
        m_Stats.drawnItems = static_cast<int>(list.items.size() - m_KeptCount);
    } else {
        const SDL_Color c = ToSdl(list.clearColor);
        SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, 255);
        SDL_RenderClear(m_Renderer);
        m_Drawer.DrawItems(list);
        m_Stats.drawnItems = static_cast<int>(list.items.size());
    }
    if (!overlay.items.empty()) {
        m_Drawer.DrawItems(overlay);
        m_Stats.drawnItems += static_cast<int>(overlay.items.size());
    }
    std::swap(m_Last, m_Cur);
    if (under != Under::Nothing && overlay.items.empty())
        std::swap(m_LastBoxes, m_Boxes);
    else
        m_LastBoxes.clear();
    if (!m_Eligible.empty()) {
        std::swap(m_LastEligible, m_Eligible);
        std::swap(m_LastKeepIdx, m_KeepIdx);
    }
    m_LastValid = true;
    return true;
}
}  // namespace engine
