#include "backend/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "audio/AudioMixer.h"
#include "engine/Log.h"

namespace engine {

namespace {

void SDLCALL MixCallback(void* /*user*/, Uint8* stream, int len) {
    const int frames = len / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    AudioMixer::Get().Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::OpenDevice() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = AudioMixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = kBufferFrames;
    want.callback = MixCallback;
    // No allowed changes: SDL converts for us. SDL_AUDIO_ALLOW_SAMPLES_CHANGE corrupts the
    // heap on SDL 2.26 with some buffer sizes.
    SDL_AudioSpec have;
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return m_Device != 0;
}

bool SdlAudio::Open() {
    if (IsOpen()) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        m_StartedSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    m_Dummy = false;
    bool open = SDL_WasInit(SDL_INIT_AUDIO) != 0 && OpenDevice();
    if (!open) {
        const char* driver = SDL_GetCurrentAudioDriver();
        m_Dummy = true;
        const bool alreadyDummy = driver != nullptr && std::strcmp(driver, "dummy") == 0;
        LogWarning(std::string("SdlAudio: no audio device (") + SDL_GetError() +
                   "); playing silently on the dummy driver");
        // SDL_AudioInit replaces the driver the subsystem started with; when the subsystem
        // never started, Close has to end the dummy driver itself.
        if (!alreadyDummy && SDL_AudioInit("dummy") == 0 && !m_StartedSubsystem) {
            m_DirectInit = true;
        }
        open = OpenDevice();
    }
    if (!open) {
        LogError(std::string("SdlAudio: the dummy audio driver failed too (") + SDL_GetError() +
                 "); sources follow the frame clock");
        m_Dummy = false;
        return false;
    }
    AudioMixer::Get().SetDeviceActive(true);
    SDL_PauseAudioDevice(m_Device, 0);
    return true;
}

void SdlAudio::Close() {
    if (m_Device != 0) {
        SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
        AudioMixer::Get().SetDeviceActive(false);
    }
    if (m_StartedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_StartedSubsystem = false;
    }
    if (m_DirectInit) {
        SDL_AudioQuit();
        m_DirectInit = false;
    }
    m_Dummy = false;
}

}  // namespace engine
