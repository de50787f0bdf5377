#pragma once
// Screen adaptation: panel canvases scale from the 1024 x 2048 design screen,
// and the play-field camera keeps the design width visible.

#include "engine/Camera.h"
#include "engine/Object.h"

namespace DemoLogic {

/// On a canvas object: its scaler matches width or height from the design screen.
class AdaptUICamera : public engine::Cloneable<AdaptUICamera> {
  protected:
    void Awake() override;
};

/// On the play-field camera: sets the orthographic size for the screen's aspect.
class MainCameraAdapt : public engine::Cloneable<MainCameraAdapt> {
  public:
    /// Orthographic half-height at the design aspect, in world units.
    static constexpr float StandardSize = 10.24f;
    engine::Ref<engine::Camera> mainCamera;
    float StandardH = 0;
    float StandardW = 0;

    /// The orthographic size for a screen of that many pixels (never above
    /// StandardSize); StandardSize for a degenerate screen.
    static float SizeFor(float standardW, float standardH, float screenW, float screenH);

  protected:
    void Awake() override;
};

}  // namespace DemoLogic
