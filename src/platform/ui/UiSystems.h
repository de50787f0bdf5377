#pragma once

namespace engine {

class Engine;

/// Pointer processing after input (PreUpdate), the canvases in the draw list,
/// and the UI components in the template registry.
void InstallUiSystems(Engine& engine);
/// Registers RectTransform and the UI components under their class names.
/// Idempotent.
void RegisterUiComponents();

}  // namespace engine
