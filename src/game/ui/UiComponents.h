#pragma once

namespace DemoLogic {

/// Makes the game's UI components usable in templates and scene files:
/// UIManager, UIEvent, UIButton, UISlider, EmptyImage, DragElement,
/// AdaptUICamera, MainCameraAdapt. Idempotent; call at start-up.
void RegisterUiComponents();

}  // namespace DemoLogic
