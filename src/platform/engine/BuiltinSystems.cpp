/*
 * Sets up audio, assets, rendering and UI on an engine, then adds the tween step.
 */
#include "engine/Engine.h"

#include "assets/AssetSystems.h"
#include "audio/AudioSystems.h"
#include "engine/Time.h"
#include "render/RenderSystems.h"
#include "tween/Tween.h"
#include "ui/UiSystems.h"

namespace engine {

void InstallBuiltinSystems(Engine& engine) {
    (void)engine;
    InstallAudioSystems(engine);
    InstallAssetSystems(engine);
    InstallRenderSystems(engine);
    InstallUiSystems(engine);
    // Tweens get both the scaled frame time and the unscaled one.
    engine.AddSystem(FramePhase::Tweens,
                     [](float dt) { Tween::UpdateAll(dt, Time::UnscaledDeltaTime()); });
}

}  // namespace engine
