#pragma once
// The frame as data: an ordered list of textured quads, meshes, text runs and
// clip rects that a backend draws. Built once a frame (FramePhase::Render) by
// the contributors, in their order: the world's renderers first, then
// whatever registers after them (the UI's canvases).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Affine.h"
#include "engine/Math.h"
#include "render/Sprite.h"

namespace engine {

class Component;

enum class DrawItemKind {
    Quad,      ///< `rect` textured with `sprite` (or flat `color` without one)
    Mesh,      ///< `vertices`/`indices` textured with `sprite`
    Text,      ///< `text` laid out in `rect`
    PushClip,  ///< later items are clipped to `rect` until the matching PopClip
    PopClip,
};

/// World items are in world units (map them with `DrawList::worldToScreen`);
/// screen items are already in pixels, origin at the lower-left corner.
enum class DrawSpace { World, Screen };

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct DrawVertex {
    Vector2 position;  ///< local units, mapped by the item's transform
    Vector2 uv;        ///< 0..1 across the sprite's rect, v up
    Color color = Color::White();
};

struct DrawItem {
    DrawItemKind kind = DrawItemKind::Quad;
    DrawSpace space = DrawSpace::World;
    /// Local units to the item's space.
    Affine transform;
    Color color = Color::White();
    /// Quad/Mesh: where the pixels come from (never null for textured items).
    /// Not owned: the renderer that made the item keeps the sprite, and the
    /// list is drawn before game code runs again (a reference count here
    /// cost more than the rest of a sprite's item).
    const Sprite* sprite = nullptr;
    /// Quad: the quad in local units; Text: the layout box; PushClip: the clip rectangle.
    Rect rect;
    std::vector<DrawVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::string text;
    std::string font;    ///< font file; empty for the backend's default
    float fontSize = 0;  ///< in the item's local units
    TextAlign align = TextAlign::MiddleCenter;
    bool richText = false;
    /// The component that produced the item (hit tests and tests read it).
    const Component* source = nullptr;
    int sortingLayer = 0;
    int sortingOrder = 0;
};

class DrawList {
  public:
    std::vector<DrawItem> items;
    /// World units to screen pixels, from the main camera when the list was built.
    Affine worldToScreen;
    /// What the main camera sees, in world units; world renderers wholly
    /// outside it add no items. Without a camera nothing is left out.
    bool hasWorldView = false;
    Rect worldView;
    Color clearColor = Color::Black();

    void Clear();

    /// The list of the frame last built.
    static DrawList& Current();
    /// Clears `Current()` and runs every contributor in order.
    static void Build();

    /// A contributor appends items after those with a lower `order`. The world
    /// uses order 0 under the name "World"; canvases should use 1000 and more.
    /// Adding one under a name already used replaces it.
    static void AddContributor(std::string name, int order, std::function<void(DrawList&)> fn);
    static void RemoveContributor(const std::string& name);
    static constexpr int kWorldOrder = 0;
    static constexpr int kCanvasOrder = 1000;
};

/// Appends the world's visible renderers to `out`, sorted by sorting layer,
/// then order in layer, then depth (larger z first), then creation order.
/// Renderers whose bounds lie wholly outside `out.worldView` are left out.
void AppendWorldRenderers(DrawList& out);

}  // namespace engine
