/*
 * Assembles a running engine: once the base class has its config, the constructor sets the sorting
 * layers, installs the audio, asset, render and UI systems and hooks tween updates into the
 * frame's Tweens phase.
 */
#include "World.h"

#include "assets/AssetSystems.h"
#include "audio/AudioSystems.h"
#include "engine/Time.h"
#include "render/RenderSystems.h"
#include "render/SortingLayers.h"
#include "tween/Tween.h"
#include "ui/UiSystems.h"

namespace engine {

World::World(EngineConfig config) : Engine(config) {
    // An empty list resets the layers, so names from an earlier SetNames call do not carry over.
    if (config.sortingLayers.empty())
        SortingLayers::Reset();
    else
        SortingLayers::SetNames(config.sortingLayers);
    InstallAudioSystems(*this);
    InstallAssetSystems(*this);
    InstallRenderSystems(*this);
    InstallUiSystems(*this);
    AddSystem(FramePhase::Tweens,
              [](float dt) { Tween::UpdateAll(dt, Time::UnscaledDeltaTime()); });
}

}  // namespace engine
