#pragma once

namespace engine {

class Engine;

/// Builds `DrawList::Current()` every frame in FramePhase::Render, before the backend presents.
void InstallRenderSystems(Engine& engine);

}  // namespace engine
