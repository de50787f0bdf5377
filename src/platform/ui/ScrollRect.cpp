/*
 * Moves a content rectangle under a viewport in answer to drags, the wheel, a glide velocity and
 * requested normalised positions, and fits rectangles to their text or sprite. The handlers and
 * setters all end in SetContentPositionInView, which writes the anchored position and reports a
 * changed normalised position. CalculateOffset is their shared measure of how far the content has
 * left its ends. Beginning a drag stores the start that OnDrag measures from; while it lasts
 * LateUpdate samples a velocity, and after it ends LateUpdate spends that velocity on the glide or
 * the spring back.
 */
#include "ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Time.h"
#include "ui/Graphic.h"

namespace engine {

namespace {

// Turns a pull past the end into a smaller visible one that nears viewSize but never reaches it. A
// pull of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5; the sign follows the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// Critically damped spring step. The caller must keep `velocity` between frames, as it carries the
// motion from one step to the next; `e` approximates exp(-x).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True once the step has reached or passed the target from the side it started on; snapping
    // there prevents oscillation around the end.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

float& Axis(Vector2& v, int a) {
    return a == 0 ? v.x : v.y;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return RectTransform::Of(this);
}

Rect ScrollRect::ContentBoundsInView() const {
    RectTransform* c = content.Get();
    RectTransform* v = viewRect();
    if (!c || !v)
        return {};
    // Going through screen space takes in any scale or parents between the content and the view.
    const Affine toView = v->ScreenMatrix().Inverse() * c->ScreenMatrix();
    Rect b = toView.Bounds(c->rect());
    // Content smaller than the view fills it around its pivot, so it rests at that end.
    const Rect view = v->rect();
    const Vector2 pivot = c->pivot();
    if (b.width < view.width) {
        const float excess = view.width - b.width;
        // With pivot 1, a content 60 wide in a view of 100 grows 40 to the left and keeps its
        // right edge; with pivot 0 it grows to the right only.
        b.x -= excess * pivot.x;
        b.width = view.width;
    }
    if (b.height < view.height) {
        const float excess = view.height - b.height;
        b.y -= excess * pivot.y;
        b.height = view.height;
    }
    return b;
}

// Answers for the content as if already moved by `delta`, so callers can correct a move before
// making it. A locked axis yields 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content || !viewRect())
        return offset;
    const Rect view = viewRect()->rect();
    const Rect b = ContentBoundsInView();
    if (horizontal) {
        // With the view at 0..100 and the content at 0..300, a delta of 20 puts lo at 20 and gives
        // an offset of -20. The bounds are at least as large as the view, so only one end can be
        // short.
        const float lo = b.xMin() + delta.x, hi = b.xMax() + delta.x;
        if (lo > view.xMin())
            offset.x = view.xMin() - lo;
        else if (hi < view.xMax())
            offset.x = view.xMax() - hi;
    }
    if (vertical) {
        const float lo = b.yMin() + delta.y, hi = b.yMax() + delta.y;
        if (hi < view.yMax())
            offset.y = view.yMax() - hi;
        else if (lo > view.yMin())
            offset.y = view.yMin() - lo;
    }
    return offset;
}

Vector2 ScrollRect::ContentPositionInView() const {
    RectTransform* c = content.Get();
    return c ? c->anchoredPosition() : Vector2{};
}

void ScrollRect::SetContentPositionInView(Vector2 p) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    const Vector2 now = c->anchoredPosition();
    if (!horizontal)
        p.x = now.x;
    if (!vertical)
        p.y = now.y;
    // Nothing moved, so listeners are not called.
    if (p == now)
        return;
    c->SetAnchoredPosition(p);
    Notify();
}

void ScrollRect::MoveContent(Vector2 delta) {
    SetContentPositionInView(ContentPositionInView() + delta);
}

void ScrollRect::Notify() {
    const Vector2 n = normalizedPosition();
    if (n == m_LastNotified)
        return;
    // Stored before the callback, so a listener that moves the content again is compared with this
    // value and not an older one.
    m_LastNotified = n;
    onValueChanged(n);
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* v = viewRect();
    if (!content || !v)
        return {};
    const Rect view = v->rect();
    const Rect b = ContentBoundsInView();
    auto axis = [](float viewMin, float contentMin, float contentSize, float viewSize) {
        const float range = contentSize - viewSize;
        // Content that just fills the view has no range to divide by, so the answer is one end or
        // the other.
        if (std::abs(range) < 1e-4f)
            return viewMin > contentMin ? 1.f : 0.f;
        // A view starting at 0 and 100 wide, over content 300 wide starting at -50, gives 50 / 200
        // = 0.25.
        return (viewMin - contentMin) / range;
    };
    return {axis(view.xMin(), b.xMin(), b.width, view.width),
            axis(view.yMin(), b.yMin(), b.height, view.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    RectTransform* v = viewRect();
    if (!content || !v || !std::isfinite(x))
        return;
    const Rect view = v->rect();
    const Rect b = ContentBoundsInView();
    // The inverse of normalizedPosition: 0.25 with the same sizes wants the content to start at
    // -50. Values outside 0..1 are not clamped here.
    const float wantMin = view.xMin() - x * (b.width - view.width);
    const bool was = horizontal;
    // SetContentPositionInView discards movement on a locked axis, so the axis is unlocked for
    // this one move.
    horizontal = true;
    MoveContent({wantMin - b.xMin(), 0});
    horizontal = was;
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    RectTransform* v = viewRect();
    if (!content || !v || !std::isfinite(y))
        return;
    const Rect view = v->rect();
    const Rect b = ContentBoundsInView();
    const float wantMin = view.yMin() - y * (b.height - view.height);
    const bool was = vertical;
    vertical = true;
    MoveContent({0, wantMin - b.yMin()});
    vertical = was;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !viewRect() || !content || m_Dragging)
        return;
    // A wheel turned away from the player shows what comes before: the content moves down.
    const Vector2 delta{horizontal ? -e.scrollDelta.x * scrollSensitivity : 0.f,
                        vertical ? -e.scrollDelta.y * scrollSensitivity : 0.f};
    m_Velocity = {};
    // The offset is worked out for the moved content, so 30 units before an end a notch of 150
    // gets -120 back and moves 30.
    MoveContent(delta + CalculateOffset(delta));
    Notify();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    m_Velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    if (!isActiveAndEnabled() || !v || !content)
        return;
    // From the press, so the distance it took to start the drag is not lost.
    m_PointerStart = v->ScreenToLocal(e.pressPosition);
    m_ContentStart = ContentPositionInView();
    // Makes the first velocity sample start from the drag and not from an earlier position.
    m_PrevPosition = m_ContentStart;
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    if (!m_Dragging || !isActiveAndEnabled() || !v || !content)
        return;
    // Measured from the stored start each time, so neither rounding nor the rubber band builds up
    // over a long drag.
    const Vector2 delta = v->ScreenToLocal(e.position) - m_PointerStart;
    Vector2 position = m_ContentStart + delta;
    // CalculateOffset expects a move relative to where the content is now, while `position` is
    // absolute.
    const Vector2 offset = CalculateOffset(position - ContentPositionInView());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Rect view = v->rect();
        // The offset has just pinned the content to its end; this gives back the damped part of
        // the pull. With an offset of -100 in a view of 100, the content rests about 35.5 past the
        // end.
        position.x -= RubberDelta(offset.x, view.width);
        position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentPositionInView(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    m_Dragging = false;
}

void ScrollRect::LateUpdate() {
    const float dt = Time::UnscaledDeltaTime();
    // The drag velocity below divides by dt.
    if (!content || dt <= 0)
        return;
    const Vector2 offset = CalculateOffset({});
    if (!m_Dragging && (offset != Vector2{} || m_Velocity != Vector2{})) {
        Vector2 position = ContentPositionInView();
        for (int a = 0; a < 2; ++a) {
            float& v = Axis(m_Velocity, a);
            const float off = a == 0 ? offset.x : offset.y;
            if (movementType == MovementType::Elastic && off != 0) {
                Axis(position, a) =
                    SmoothDamp(Axis(position, a), Axis(position, a) + off, v, elasticity, dt);
                // Speeds under one unit per second are cut to 0, so a slowing glide stops
                // completely.
                if (std::abs(v) < 1)
                    v = 0;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: at 0.135, a speed of 1000
                // is about 367 after half a second and 135 after one.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1)
                    v = 0;
                Axis(position, a) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - ContentPositionInView());
        SetContentPositionInView(position);
    }
    const Vector2 now = ContentPositionInView();
    if (m_Dragging && inertia) {
        const Vector2 fresh = (now - m_PrevPosition) / dt;
        // Smooths jitter between frames: a 0.02 s frame takes a fifth of the new speed. Holding
        // still before letting go fades the velocity, so the content does not fly off.
        m_Velocity = m_Velocity + (fresh - m_Velocity) * std::min(1.f, dt * 10);
    }
    m_PrevPosition = now;
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content.Remap(map);
    viewport.Remap(map);
}

// ---- ContentSizeFitter ----------------------------------------------------

namespace {
std::vector<ContentSizeFitter*>& Fitters() {
    // Allocated once and not freed, so fitters destroyed during static destruction can still
    // remove themselves.
    static auto* all = new std::vector<ContentSizeFitter*>;
    return *all;
}
}  // namespace

ContentSizeFitter::ContentSizeFitter() {
    Fitters().push_back(this);
}
ContentSizeFitter::ContentSizeFitter(const ContentSizeFitter& other)
    : Cloneable<ContentSizeFitter>(other),
      horizontalFit(other.horizontalFit),
      verticalFit(other.verticalFit) {
    // A copy must register itself as well, or All() would miss it.
    Fitters().push_back(this);
}
ContentSizeFitter::~ContentSizeFitter() {
    std::erase(Fitters(), this);
}
// The live registry: creating or destroying a fitter while iterating it invalidates the iterators.
const std::vector<ContentSizeFitter*>& ContentSizeFitter::All() {
    return Fitters();
}

void ContentSizeFitter::SetLayoutNow() {
    RectTransform* rt = RectTransform::Of(this);
    if (!rt)
        return;
    const auto* text = GetComponent<Text>();
    const auto* image = GetComponent<Image>();
    auto preferred = [&](bool horizontalAxis) -> float {
        if (text)
            return horizontalAxis ? text->preferredWidth() : text->preferredHeight();
        if (image && image->sprite) {
            // Sprite pixels become canvas units at 100 per world unit: 200 pixels at 50 pixels per
            // unit give 400.
            const float k =
                100.f /
                (image->sprite->pixelsPerUnit() > 0 ? image->sprite->pixelsPerUnit() : 100.f);
            return (horizontalAxis ? image->sprite->rect().width : image->sprite->rect().height) *
                   k;
        }
        return 0;
    };
    // Width first: the height of wrapped text depends on it.
    if (horizontalFit != FitMode::Unconstrained)
        rt->SetSizeWithCurrentAnchors(
            RectTransform::Axis::Horizontal,
            horizontalFit == FitMode::PreferredSize ? preferred(true) : 0);
    // MinSize collapses the axis to 0; only PreferredSize measures the content.
    if (verticalFit != FitMode::Unconstrained)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                      verticalFit == FitMode::PreferredSize ? preferred(false) : 0);
}

}  // namespace engine
