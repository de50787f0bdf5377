#pragma once
// Rect transforms: a transform whose position and size follow its parent's
// rectangle through anchors, a pivot, an anchored position and a size delta.
//
// The anchored position is the truth; the transform's local position is kept
// in step with it whenever the rectangle is read, so a parent that changes
// size moves and stretches its children, and a direct write of the local
// position (a move tween) is read back as a new anchored position.
// Create UI objects with GameObject::CreateWith<RectTransform>(name, parent).

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Affine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Canvas;

class RectTransform : public Transform {
  public:
    explicit RectTransform(GameObject* owner) : Transform(owner) {}

    /// The rect transform of `go`, or null when it has a plain transform.
    static RectTransform* Of(const GameObject* go);
    static RectTransform* Of(const Component* c);

    // Anchors and pivot are normalised to the parent's rectangle (0,0 lower left).
    Vector2 anchorMin() const { return m_AnchorMin; }
    Vector2 anchorMax() const { return m_AnchorMax; }
    Vector2 pivot() const { return m_Pivot; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetPivot(Vector2 v);

    /// Pivot position relative to the anchor reference point, in parent units.
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    /// Size minus the size the anchors span, in parent units.
    Vector2 sizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 s);
    /// Lower-left / upper-right corner relative to the lower-left / upper-right anchor.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    enum class Axis { Horizontal, Vertical };
    /// Sets the size along one axis keeping anchors and pivot.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// The rectangle in local units, pivot at the origin.
    Rect rect() const;

    /// Local units to screen pixels (origin lower left); identity outside a canvas.
    Affine ScreenMatrix() const;
    /// Corners in screen pixels: lower left, upper left, upper right, lower right.
    std::array<Vector2, 4> GetWorldCorners() const;
    /// The screen-pixel bounding box of the corners.
    Rect screenRect() const;
    /// Whether a screen point lies inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(Vector2 screen) const;
    /// A screen point in local units (pivot at the origin).
    Vector2 ScreenToLocal(Vector2 screen) const;

    /// Brings the local position in step with the layout (done by every read).
    void SyncLayout() const;

    /// A rect transform for `owner` with this one's layout and local values.
    std::unique_ptr<Transform> CloneFor(GameObject* owner) const override;

    /// While one lives, rect() and SyncLayout() remember what they worked out
    /// for each rect transform: for passes that read the whole layout (the UI
    /// draw, hit tests), where a deep element would otherwise work out every
    /// rectangle above it again. A layout write or a re-parenting meanwhile
    /// forgets it all. Nests; main thread.
    class CacheScope {
      public:
        CacheScope();
        ~CacheScope();
        CacheScope(const CacheScope&) = delete;
        CacheScope& operator=(const CacheScope&) = delete;
    };

  private:
    /// The rect and whether a root canvas sits on this object, from the scope's
    /// cache when one is open.
    Rect LayoutRect(bool& rootCanvas) const;
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta{100, 100};
    mutable Vector2 m_AnchoredPosition;
    mutable Vector2 m_WrittenLocal;
    mutable Vector2 m_WrittenReference;
    mutable std::uint64_t m_CacheEpoch = 0;
    mutable std::uint64_t m_CacheHierarchy = 0;
    mutable Rect m_CachedRect;
    mutable bool m_CachedRootCanvas = false;
};

/// Weak handle to a rect transform: null once its object is gone. Templates
/// bind `object` by path.
struct RectRef {
    Ref<GameObject> object;
    RectRef() = default;
    RectRef(RectTransform* t) : object(t ? t->gameObject() : nullptr) {}
    RectTransform* Get() const { return object ? RectTransform::Of(object.Get()) : nullptr; }
    RectTransform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Remap(const CloneMap& map) { object = map.Remap(object); }
};

/// The nearest canvas at or above `t` that is active and enabled, or null.
Canvas* FindCanvasAbove(const Transform* t);

}  // namespace engine
