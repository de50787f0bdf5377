#include "engine/Engine.h"

#include "engine/Time.h"
#include "tween/Tween.h"

namespace engine {

void InstallBuiltinSystems(Engine& engine) {
    engine.AddSystem(FramePhase::Tweens,
                     [](float dt) { Tween::UpdateAll(dt, Time::UnscaledDeltaTime()); });
}

}  // namespace engine
