/*
 * Keeps one list of live canvases and answers, for a single canvas, how its units map to screen
 * pixels and whose sorting it follows. Constructors add to the list and the destructor removes, so
 * it holds raw pointers without owning them. Scale queries climb from canvas to canvas up to the
 * root, whose scaler turns the current screen size into a factor. Nothing is cached here, so a new
 * screen size or parent shows in the next call.
 */
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "ui/ScrollRect.h"

namespace engine {

namespace {

std::vector<Canvas*>& Registry() {
    // Never destroyed: a canvas may outlive static teardown.
    static auto* all = new std::vector<Canvas*>;
    return *all;
}

}  // namespace

Canvas::Canvas() {
    Registry().push_back(this);
}

// A copy is a canvas in its own right and has to register itself, which a defaulted copy
// constructor would not do.
Canvas::Canvas(const Canvas& other)
    : Cloneable<Canvas>(other),
      renderMode(other.renderMode),
      worldCamera(other.worldCamera),
      planeDistance(other.planeDistance),
      pixelPerfect(other.pixelPerfect),
      overrideSorting(other.overrideSorting),
      sortingLayerName(other.sortingLayerName),
      sortingOrder(other.sortingOrder) {
    Registry().push_back(this);
}

Canvas::~Canvas() {
    std::erase(Registry(), this);
}

const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

bool Canvas::isRootCanvas() const {
    if (!gameObject())
        return true;
    const Transform* p = transform()->parent();
    return FindCanvasAbove(p) == nullptr;
}

float Canvas::scaleFactor() const {
    if (!gameObject())
        return 1;
    // Recursion ends at the root, so a scaler sitting on a nested canvas has no effect.
    if (!isRootCanvas())
        return FindCanvasAbove(transform()->parent())->scaleFactor();
    const auto* scaler = GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled())
        return 1;
    return scaler->ComputeScaleFactor(
        {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (c->gameObject() && !c->overrideSorting && !c->isRootCanvas())
        c = FindCanvasAbove(c->transform()->parent());
    return c;
}

void Canvas::ForceUpdateCanvases() {
    const auto fitters = ContentSizeFitter::All();
    for (ContentSizeFitter* f : fitters)
        if (f->isActiveAndEnabled())
            f->SetLayoutNow();
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor > 0 ? scaleFactor : 1;
    const Vector2 ref = referenceResolution;
    // Keeps zero or negative sizes away from the divisions and logarithms below.
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    const float w = screen.x / ref.x, h = screen.y / ref.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            // With a 1024x2048 reference on a 1080x1920 screen, w is about 1.055 and h 0.9375;
            // Expand takes 0.9375, giving a canvas of 1152x2048 units, never smaller than the
            // reference.
            return std::min(w, h);
        case ScreenMatchMode::Shrink:
            return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // A blend in log space, so 0.5 between a 2x and a 0.5x screen gives 1x.
    const float t = math::Clamp01(matchWidthOrHeight);
    return std::exp2(math::Lerp(std::log2(w), std::log2(h), t));
}

}  // namespace engine
