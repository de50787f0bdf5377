#pragma once

namespace engine {

class Engine;

/// Completes address-store loads in FramePhase::PreUpdate; a new world starts with none pending.
void InstallAssetSystems(Engine& engine);

}  // namespace engine
