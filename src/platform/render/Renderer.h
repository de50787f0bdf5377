#pragma once
// World renderers: components drawn among each other by sorting layer and
// order. Every renderer in existence is known to the draw list builder.

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "render/DrawList.h"
#include "render/Sprite.h"

namespace engine {

/// A renderer's sorting layer name: a string that counts its changes, so the
/// draw list builder looks the layer up again only after one instead of
/// comparing names for every renderer every frame.
class SortingLayerName {
  public:
    SortingLayerName() = default;
    SortingLayerName(std::string name) : m_Name(std::move(name)) {}
    SortingLayerName(const char* name) : m_Name(name) {}
    SortingLayerName& operator=(std::string name) {
        m_Name = std::move(name);
        ++m_Changes;
        return *this;
    }
    SortingLayerName& operator=(const char* name) { return *this = std::string(name); }

    const std::string& str() const { return m_Name; }
    operator const std::string&() const { return m_Name; }
    /// Grows with every assignment.
    std::uint32_t changes() const { return m_Changes; }

    friend bool operator==(const SortingLayerName& a, const SortingLayerName& b) {
        return a.m_Name == b.m_Name;
    }
    friend bool operator==(const SortingLayerName& a, const std::string& b) {
        return a.m_Name == b;
    }
    friend bool operator==(const SortingLayerName& a, const char* b) { return a.m_Name == b; }
    friend std::ostream& operator<<(std::ostream& os, const SortingLayerName& n) {
        return os << n.m_Name;
    }

  private:
    std::string m_Name = "Default";
    std::uint32_t m_Changes = 0;
};

/// Base of what the world draws. Subclasses append their items in their own
/// local space order; the builder sorts renderers, never items within one.
class Renderer : public Component {
  public:
    Renderer();
    Renderer(const Renderer& other);
    ~Renderer() override;

    SortingLayerName sortingLayerName;
    int sortingOrder = 0;

    /// Grows with every renderer made (copies included): the last tie-break.
    std::uint64_t creationIndex() const { return m_CreationIndex; }

    /// Whether the builder asks it for items this frame: active and enabled,
    /// with something to draw.
    bool IsVisible() const { return isActiveAndEnabled() && HasSomethingToDraw(); }
    /// Appends items in world units; layer and order are filled in by the builder.
    virtual void AppendDrawItems(std::vector<DrawItem>& out) const = 0;
    /// The world-space box its items cover, when the kind of renderer knows it
    /// cheaply (false: never left out as off-screen).
    virtual bool WorldBounds(Rect& /*out*/) const { return false; }

    /// Every live renderer, in no particular order. Main thread.
    static const std::vector<Renderer*>& All();

    /// SortingLayers::IndexOf(sortingLayerName), looked up again only when the
    /// name or the table changed.
    int sortingLayerIndex() const;

  protected:
    /// The same, for a caller that read SortingLayers::Version() once for many.
    int sortingLayerIndex(std::uint64_t tableVersion) const;
    /// What a kind of renderer asks beyond being active and enabled.
    virtual bool HasSomethingToDraw() const { return true; }
    void OnLiveChanged(bool live) override;

  private:
    friend void AppendWorldRenderers(DrawList& out);
    /// The renderers that are active and enabled, in the order the builder
    /// last sorted them (new ones at the end).
    static const std::vector<Renderer*>& Live();
    /// Replaces the order of Live() by `order`, a permutation of it.
    static void ReorderLive(std::vector<Renderer*>& order);

    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    std::uint64_t m_CreationIndex;
    size_t m_Slot = 0;
    size_t m_LiveSlot = kNoSlot;
    mutable int m_LayerIndex = 0;
    // Both start at values no table or name has, so the first read looks up.
    mutable std::uint64_t m_LayerVersion = 0;
    mutable std::uint32_t m_LayerNameChanges = static_cast<std::uint32_t>(-1);
};

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
  public:
    SpritePtr sprite;
    /// Multiplies the sprite; alpha 0 is not drawn.
    Color color = Color::White();
    /// Mirrors around the pivot.
    bool flipX = false;
    bool flipY = false;

    void AppendDrawItems(std::vector<DrawItem>& out) const override;
    bool WorldBounds(Rect& out) const override {
        if (!sprite)
            return false;
        const Affine m = transform()->WorldMatrix();
        const Rect r = sprite->localBounds();
        // The box about its centre: mirroring moves the centre, the extents stay.
        const float cx = (flipX ? -1.f : 1.f) * (r.x + r.width * 0.5f);
        const float cy = (flipY ? -1.f : 1.f) * (r.y + r.height * 0.5f);
        const Vector2 centre = m.Apply({cx, cy});
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        const float ex = std::fabs(m.a) * hw + std::fabs(m.c) * hh;
        const float ey = std::fabs(m.b) * hw + std::fabs(m.d) * hh;
        out = {centre.x - ex, centre.y - ey, 2 * ex, 2 * ey};
        return true;
    }

  protected:
    friend void AppendWorldRenderers(DrawList& out);
    bool HasSomethingToDraw() const override { return sprite && color.a > 0; }
};

/// Appends one textured quad for `sprite` at `world` (shared by the world
/// renderers), filled in place: a thousand a frame, and an item is large.
DrawItem& AppendSpriteQuad(std::vector<DrawItem>& out, const SpritePtr& sprite, const Affine& world,
                           Color color, const Component* source);

}  // namespace engine
