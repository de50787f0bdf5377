/*
 * Fits the view to the real screen once, when each component wakes. AdaptUICamera passes the
 * design size to the canvas scaler, while MainCameraAdapt has SizeFor turn the design and screen
 * sizes into an orthographic size. Without a camera or a usable screen size, the camera is left
 * untouched.
 */
#include "ui/ScreenAdapt.h"

#include <string>

#include "core/GlobalStaticVariable.h"
#include "engine/Log.h"
#include "ui/Canvas.h"

namespace DemoLogic {

void AdaptUICamera::Awake() {
    if (!GetComponent<engine::Canvas>())
        return;
    if (auto* scaler = GetComponent<engine::CanvasScaler>()) {
        scaler->screenMatchMode = engine::ScreenMatchMode::MatchWidthOrHeight;
        scaler->referenceResolution = {GlobalStaticVariable::StandardW,
                                       GlobalStaticVariable::StandardH};
    }
}

float MainCameraAdapt::SizeFor(float standardW, float standardH, float screenW, float screenH) {
    if (standardW <= 0 || standardH <= 0 || screenW <= 0 || screenH <= 0)
        return StandardSize;
    const float d = standardW / standardH;
    const float a = screenW / screenH;
    // With a 1024 x 2048 design, d is 0.5. A 1080 x 2400 screen gives a = 0.45 and 10.24 * 0.45 /
    // 0.5 = 9.216; a 1536 x 2048 one gives a = 0.75 and about 6.83.
    return a < d ? StandardSize * a / d : StandardSize * d / a;
}

void MainCameraAdapt::Awake() {
    StandardH = GlobalStaticVariable::StandardH;
    StandardW = GlobalStaticVariable::StandardW;
    mainCamera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
    if (!mainCamera) {
        engine::LogError("MainCameraAdapt: no Camera on '" + gameObject()->name() + "'");
        return;
    }
    const int w = engine::Screen::Width();
    const int h = engine::Screen::Height();
    if (w <= 0 || h <= 0) {
        engine::LogError("MainCameraAdapt: screen size " + std::to_string(w) + " x " +
                         std::to_string(h) + " unusable; camera size left as it is");
        return;
    }
    mainCamera->orthographicSize =
        SizeFor(StandardW, StandardH, static_cast<float>(w), static_cast<float>(h));
}

}  // namespace DemoLogic
