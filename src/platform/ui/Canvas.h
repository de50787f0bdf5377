#pragma once
// Canvases: the roots of UI drawing. A root canvas (one with no canvas above
// it) covers the screen; its size in canvas units is the screen size divided
// by the scale factor of its CanvasScaler. A nested canvas with
// overrideSorting draws apart from its parent canvas, by its own order.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Cloneable<Canvas> {
  public:
    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    /// Both screen-space modes cover the screen; world space is drawn as overlay too.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Camera* worldCamera = nullptr;  ///< not owned; kept for the game, unused for drawing
    float planeDistance = 100;
    bool pixelPerfect = false;
    /// A nested canvas with this set sorts by its own layer and order.
    bool overrideSorting = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    /// No enabled canvas above it.
    bool isRootCanvas() const;
    /// Canvas units to screen pixels: the scaler's factor on a root canvas, else the root's.
    float scaleFactor() const;
    /// The canvas whose layer and order this one draws with (itself or an ancestor).
    const Canvas* sortingCanvas() const;

    /// Every live canvas, creation order. Main thread.
    static const std::vector<Canvas*>& All();
    /// Runs the pending layout (content size fitters) of every canvas now.
    static void ForceUpdateCanvases();
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

/// Scales a root canvas with the screen.
class CanvasScaler : public Cloneable<CanvasScaler> {
  public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    /// Canvas units of the design screen.
    Vector2 referenceResolution{1024, 2048};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 follows the width, 1 the height, between them a log-space blend.
    float matchWidthOrHeight = 0;
    /// Used by ConstantPixelSize.
    float scaleFactor = 1;

    /// Pixels per canvas unit for a screen of that size.
    float ComputeScaleFactor(Vector2 screenSize) const;
};

/// Fades and blocks a whole subtree.
class CanvasGroup : public Cloneable<CanvasGroup> {
  public:
    /// Multiplies the alpha of every graphic below.
    float alpha = 1;
    /// False makes every selectable below non-interactable.
    bool interactable = true;
    /// False lets pointers pass through everything below.
    bool blocksRaycasts = true;
    /// Stops the groups above from applying here.
    bool ignoreParentGroups = false;
};

}  // namespace engine
