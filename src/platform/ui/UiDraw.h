#pragma once
// What the canvases show, in drawing order: canvases by sorting layer and
// order (ties in hierarchy order), and inside a canvas the hierarchy depth
// first. The same walk serves drawing, hit testing and tests.

#include <string>
#include <vector>

#include "engine/Affine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Canvas;
class DrawList;

/// One graphic (an Image, a Text, a UI skeleton) as the canvas sees it this frame.
struct UiElement {
    const Component* graphic = nullptr;
    GameObject* gameObject = nullptr;
    /// The canvas it sorts with.
    const Canvas* canvas = nullptr;
    /// Local units to screen pixels.
    Affine toScreen;
    /// Bounding box of its rectangle, in screen pixels.
    Rect screenRect;
    /// The masks' intersection above it, in screen pixels.
    bool clipped = false;
    Rect clip;
    /// Product of the canvas groups' alphas above it.
    float groupAlpha = 1;
    /// No canvas group above lets pointers through.
    bool blocksRaycasts = true;
    bool raycastTarget = false;
    /// Something of it is on screen and inside its masks, and it draws.
    bool visible = false;
};

/// Every active graphic under an active canvas, in drawing order (allocates).
std::vector<UiElement> CollectUiElements();
/// Appends the canvases' items (screen space) to `out`; installed as a
/// draw-list contributor at DrawList::kCanvasOrder.
void AppendCanvases(DrawList& out);
/// Names of the objects whose graphics draw over `screen`, topmost first.
std::vector<std::string> VisibleGraphicsAt(Vector2 screen);
/// The drawn element of the object named `name`, or null-graphic when none is visible.
UiElement FindVisibleElement(const std::string& name);

}  // namespace engine
