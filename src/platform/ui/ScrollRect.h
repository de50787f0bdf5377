#pragma once
// Scroll views, clipping and size fitting.

#include <vector>

#include "engine/Action.h"
#include "engine/Connection.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"

namespace engine {

enum class MovementType { Unrestricted, Elastic, Clamped };

/// Moves `content` inside `viewport` by drags, with inertia and elastic ends.
/// Normalised positions run 0..1: (0, 0) shows the content's lower-left end.
class ScrollRect : public Cloneable<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    RectRef content;
    /// The visible area; its own rectangle when unset.
    RectRef viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds an overscrolled content takes to spring back.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the glide speed kept after one second.
    float decelerationRate = 0.135f;
    /// View units one wheel notch moves the content; the wheel never pulls it past an end.
    float scrollSensitivity = 150;
    /// Runs with the normalised position whenever the content moved.
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    /// Canvas units per second of the glide.
    Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {}; }
    bool isDragging() const { return m_Dragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

    /// The viewport's rect transform (the scroll view's own when unset).
    RectTransform* viewRect() const;
    /// The content's rectangle in the viewport's local units.
    Rect ContentBoundsInView() const;

  protected:
    void LateUpdate() override;

  private:
    /// How far the content must move to sit inside the view (zero when it does).
    Vector2 CalculateOffset(Vector2 delta) const;
    /// Moves the content by `delta` view units.
    void MoveContent(Vector2 delta);
    Vector2 ContentPositionInView() const;
    void SetContentPositionInView(Vector2 p);
    void Notify();

    bool m_Dragging = false;
    Vector2 m_PointerStart;
    Vector2 m_ContentStart;
    Vector2 m_Velocity;
    Vector2 m_PrevPosition;
    Vector2 m_LastNotified{-1e30f, -1e30f};
};

/// Clips the drawing and the pointer hits of everything below it to its rectangle.
class RectMask2D : public Cloneable<RectMask2D> {};

/// A mask drawn by its graphic; clips like RectMask2D (to its rectangle).
class Mask : public Cloneable<Mask> {
  public:
    bool showMaskGraphic = true;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

/// Sizes its rectangle to the Text (or Image sprite) on the same object.
class ContentSizeFitter : public Cloneable<ContentSizeFitter> {
  public:
    ContentSizeFitter();
    ContentSizeFitter(const ContentSizeFitter& other);
    ~ContentSizeFitter() override;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Applies the fit now (canvases do it before drawing and hit testing).
    void SetLayoutNow();
    static const std::vector<ContentSizeFitter*>& All();

  protected:
    void OnEnable() override { SetLayoutNow(); }
};

}  // namespace engine
