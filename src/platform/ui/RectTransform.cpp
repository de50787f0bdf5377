/*
 * Works out rectangles from the parent's rectangle and keeps local positions in step with the
 * anchors. LayoutRect asks the parent for its size, and so on upwards until a root canvas supplies
 * the screen size. SyncLayout then turns the anchor reference plus the anchored position into a
 * local position, or first reads a changed local position back. File-wide scope and epoch counters
 * decide whether a remembered rectangle may be reused. ScreenMatrix and the screen-space queries
 * build on these synced values.
 */
#include "ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/Camera.h"
#include "ui/Canvas.h"

namespace engine {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

Canvas* RootCanvasOn(const Transform* t) {
    auto* c = t->gameObject()->GetComponent<Canvas>();
    return c && c->enabled() && c->isRootCanvas() ? c : nullptr;
}

// Rect transforms are read up the parent chain many times a frame; the exact
// type test spares most of them the dynamic_cast.
const RectTransform* AsRect(const Transform* t) {
    if (t && typeid(*t) == typeid(RectTransform))
        return static_cast<const RectTransform*>(t);
    // Subclasses, plain transforms and null get here; a null pointer casts to null.
    return dynamic_cast<const RectTransform*>(t);
}

int g_CacheScopes = 0;
// Starts at 1: a rect transform's cache epoch 0 never matches.
std::uint64_t g_CacheEpoch = 1;

/// A layout value changed: what open scopes remember may be wrong now.
void ForgetCachedLayout() {
    // Outside a scope nothing reads the cache, and the next outermost scope starts a new epoch
    // anyway.
    if (g_CacheScopes > 0)
        ++g_CacheEpoch;
}

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

}  // namespace

RectTransform* RectTransform::Of(const GameObject* go) {
    return go ? const_cast<RectTransform*>(AsRect(go->transform())) : nullptr;
}

RectTransform* RectTransform::Of(const Component* c) {
    return c ? Of(c->gameObject()) : nullptr;
}

Canvas* FindCanvasAbove(const Transform* t) {
    for (; t; t = t->parent()) {
        auto* c = t->gameObject()->GetComponent<Canvas>();
        if (c && c->enabled())
            return c;
    }
    return nullptr;
}

RectTransform::CacheScope::CacheScope() {
    // Nested scopes keep the current epoch, so they share the rectangles the outer one has already
    // worked out.
    if (g_CacheScopes++ == 0)
        ++g_CacheEpoch;
}

RectTransform::CacheScope::~CacheScope() {
    --g_CacheScopes;
}

void RectTransform::SetAnchorMin(Vector2 v) {
    SyncLayout();
    m_AnchorMin = v;
    ForgetCachedLayout();
    // The anchored position is kept, so this sync moves the element to its new reference point.
    SyncLayout();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    SyncLayout();
    m_AnchorMax = v;
    ForgetCachedLayout();
    SyncLayout();
}

void RectTransform::SetPivot(Vector2 v) {
    SyncLayout();
    m_Pivot = v;
    ForgetCachedLayout();
    // With the anchors apart the pivot shifts the reference too: across a 400 wide parent, going
    // from pivot 0.5 to 0 moves it 200 left.
    SyncLayout();
}

void RectTransform::SetSizeDelta(Vector2 s) {
    m_SizeDelta = s;
    // No sync here: an element's own size does not enter its anchor reference, so its local
    // position still holds.
    ForgetCachedLayout();
}

Vector2 RectTransform::anchoredPosition() const {
    SyncLayout();
    return m_AnchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    // Takes in a pending direct write of the local position first; otherwise the second sync would
    // find that write and overwrite `p`.
    SyncLayout();
    m_AnchoredPosition = p;
    SyncLayout();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Mul(m_SizeDelta, m_Pivot);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(m_SizeDelta, Vector2{1 - m_Pivot.x, 1 - m_Pivot.y});
}

// Moves one corner and leaves the opposite one in place. With pivot 0.5, size delta 100 and
// anchored position 0, offsetMin goes from -50 to -70 like this: d is -20, the size delta becomes
// 120 and the position -10, so offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 d = v - offsetMin();
    m_SizeDelta -= d;
    ForgetCachedLayout();
    SetAnchoredPosition(m_AnchoredPosition + Mul(d, Vector2{1 - m_Pivot.x, 1 - m_Pivot.y}));
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 d = v - offsetMax();
    m_SizeDelta += d;
    ForgetCachedLayout();
    SetAnchoredPosition(m_AnchoredPosition + Mul(d, m_Pivot));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // The part spanned by the anchors is taken off: in a 400 wide parent with anchors 0.25 and
    // 0.75, a width of 300 gives a size delta of 100. Without a rect transform as parent the span
    // counts as 0.
    const Vector2 parent = ParentSize();
    if (axis == Axis::Horizontal)
        m_SizeDelta.x = size - parent.x * (m_AnchorMax.x - m_AnchorMin.x);
    else
        m_SizeDelta.y = size - parent.y * (m_AnchorMax.y - m_AnchorMin.y);
    ForgetCachedLayout();
}

Vector2 RectTransform::ParentSize() const {
    const RectTransform* p = AsRect(parent());
    if (!p)
        return {};
    const Rect r = p->rect();
    return {r.width, r.height};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = AsRect(parent());
    if (!p)
        return {};
    const Rect pr = p->rect();
    const Vector2 size{pr.width, pr.height};
    // The pivot picks the point between the two anchors. For a parent rectangle from -200 to 200,
    // anchors 0 and 1 with pivot 0.5 give 0, while both anchors at 0 give -200.
    const Vector2 anchor = m_AnchorMin + Mul(m_AnchorMax - m_AnchorMin, m_Pivot);
    return Vector2{pr.x, pr.y} + Mul(size, anchor);
}

Rect RectTransform::LayoutRect(bool& rootCanvas) const {
    const bool caching = g_CacheScopes > 0;
    // Both must match: the epoch catches layout writes and new scopes, the hierarchy version
    // catches re-parenting.
    if (caching && m_CacheEpoch == g_CacheEpoch &&
        m_CacheHierarchy == GameObject::HierarchyVersion()) {
        rootCanvas = m_CachedRootCanvas;
        return m_CachedRect;
    }
    Vector2 size;
    // A root canvas ignores its anchors and size delta and fills the screen, in canvas units: 1920
    // pixels at scale 2 are 960 units.
    const Canvas* c = RootCanvasOn(this);
    if (c) {
        const float s = c->scaleFactor();
        size = ScreenSize() / (s > 0 ? s : 1.f);
    } else {
        size = Mul(ParentSize(), m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    }
    const Rect r{-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
    rootCanvas = c != nullptr;
    if (caching) {
        m_CacheEpoch = g_CacheEpoch;
        m_CacheHierarchy = GameObject::HierarchyVersion();
        m_CachedRect = r;
        m_CachedRootCanvas = rootCanvas;
    }
    return r;
}

Rect RectTransform::rect() const {
    bool rootCanvas = false;
    return LayoutRect(rootCanvas);
}

// Example: reference -200 and anchored position 50 were written as local x -150. If a tween then
// sets -100, the next sync reads anchored position 100. If the parent instead grows so that the
// reference becomes -300, local x becomes -250.
void RectTransform::SyncLayout() const {
    bool rootCanvas = false;
    LayoutRect(rootCanvas);
    if (rootCanvas)
        return;
    auto* self = const_cast<RectTransform*>(this);
    const Vector3 local = localPosition();
    // A local position written since the last sync (a move tween, game code)
    // is the new anchored position, seen from the layout it was written in.
    if (local.x != m_WrittenLocal.x || local.y != m_WrittenLocal.y)
        m_AnchoredPosition = Vector2{local.x, local.y} - m_WrittenReference;
    const Vector2 ref = AnchorReference();
    const Vector2 target = ref + m_AnchoredPosition;
    if (target.x != local.x || target.y != local.y)
        self->SetLocalPosition({target.x, target.y, local.z});
    // Recorded even when nothing was written, so that the next sync can tell an outside write from
    // its own.
    m_WrittenLocal = target;
    m_WrittenReference = ref;
}

std::unique_ptr<Transform> RectTransform::CloneFor(GameObject* owner) const {
    auto copy = std::make_unique<RectTransform>(owner);
    copy->SetLocalPosition(localPosition());
    copy->SetLocalEulerAngles(localEulerAngles());
    copy->SetLocalScale(localScale());
    copy->m_AnchorMin = m_AnchorMin;
    copy->m_AnchorMax = m_AnchorMax;
    copy->m_Pivot = m_Pivot;
    copy->m_SizeDelta = m_SizeDelta;
    copy->m_AnchoredPosition = m_AnchoredPosition;
    // The last written values go along with the local position, so the copy's first sync does not
    // mistake it for a direct write. The cache fields stay at their defaults.
    copy->m_WrittenLocal = m_WrittenLocal;
    copy->m_WrittenReference = m_WrittenReference;
    return copy;
}

Affine RectTransform::ScreenMatrix() const {
    Affine m;
    for (const Transform* t = this; t; t = t->parent()) {
        if (const Canvas* c = RootCanvasOn(t)) {
            const RectTransform* rt = AsRect(t);
            const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
            const float s = c->scaleFactor();
            // The root canvas's own local matrix is replaced: its pivot lands at the same fraction
            // of the screen, scaled by the canvas factor. Nothing above it counts.
            return Affine::TRS(Mul(pivot, ScreenSize()), 0, {s, s}) * m;
        }
        // The local matrix is only current after a sync, so each rect transform on the way up is
        // synced before it is read.
        if (const RectTransform* rt = AsRect(t))
            rt->SyncLayout();
        m = t->LocalMatrix() * m;
    }
    return m;
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Affine m = ScreenMatrix();
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
            m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
}

Rect RectTransform::screenRect() const {
    return ScreenMatrix().Bounds(rect());
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    return ScreenMatrix().Inverse().Apply(screen);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    // Testing in local space lets one upright rectangle test serve rotated elements too.
    return rect().Contains(ScreenToLocal(screen));
}

}  // namespace engine
