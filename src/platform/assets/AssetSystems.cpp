/*
 * Empties the static address store for the new engine, then completes queued loads every frame.
 */
#include "assets/AssetSystems.h"

#include "assets/Addressables.h"
#include "engine/Engine.h"

namespace engine {

void InstallAssetSystems(Engine& engine) {
    Addressables::Reset();
    engine.AddSystem(FramePhase::PreUpdate, [](float) { Addressables::Update(); });
}

}  // namespace engine
