/*
 * Empties both load queues, then registers two systems: PreUpdate completes web requests before
 * resource loads, and PostLate advances the mixer by the frame's dt.
 */
#include "audio/AudioSystems.h"

#include "audio/AudioMixer.h"
#include "audio/AudioResources.h"
#include "audio/AudioWebRequest.h"
#include "engine/Engine.h"

namespace engine {

void InstallAudioSystems(Engine& engine) {
    AudioWebRequest::DropPending();
    AudioResources::DropPending();
    engine.AddSystem(FramePhase::PreUpdate, [](float) {
        AudioWebRequest::PumpAll();
        AudioResources::PumpAll();
    });
    engine.AddSystem(FramePhase::PostLate, [](float dt) { AudioMixer::Get().Advance(dt); });
}

}  // namespace engine
