#include "backend/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/AudioMixer.h"
#include "engine/Log.h"

namespace engine {

namespace {

void SDLCALL MixCallback(void* /*user*/, Uint8* stream, int len) {
    const int frames = len / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    AudioMixer::Get().Mix(reinterpret_cast<float*>(stream), frames);
}

bool DriverIsDummy() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

}  // namespace

bool HasSoundDevice() {
#ifdef __EMSCRIPTEN__
    // A page always has Web Audio; the browser starts it on the first touch.
    return true;
#endif
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0)
            return true;
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::filesystem::path dir(run);
        return std::filesystem::exists(dir / "pulse" / "native", ec) ||
               std::filesystem::exists(dir / "pipewire-0", ec);
    }
    return false;
}

std::string SdlAudio::Describe() const {
    if (!IsOpen())
        return "sound off (no audio device opened)";
    if (m_NoDevice)
        return "sound off (no sound device)";
    return "sound: " + m_Driver + ", " + std::to_string(m_BufferFrames) + "-frame buffer";
}

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::OpenDevice() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = AudioMixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = kBufferFrames;
    want.callback = MixCallback;
    // No allowed changes: SDL converts for us, and SDL_AUDIO_ALLOW_SAMPLES_CHANGE corrupts
    // the heap on SDL 2.26.
    SDL_AudioSpec have;
    SDL_zero(have);
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    m_BufferFrames = m_Device != 0 ? have.samples : 0;
    return m_Device != 0;
}

bool SdlAudio::StartDummyDriver() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        // Swaps the driver of the running subsystem; its reference count stays as it was.
        return SDL_AudioInit("dummy") == 0;
    }
    // The subsystem did not start at all (no usable driver): start it on the dummy one.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    m_StartedSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return m_StartedSubsystem;
}

bool SdlAudio::Open() {
    if (IsOpen())
        return true;
    m_NoDevice = false;
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && !(asked && *asked) && !HasSoundDevice()) {
        m_NoDevice = true;
        StartDummyDriver();
    } else if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        m_StartedSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    m_Dummy = false;
    bool open = SDL_WasInit(SDL_INIT_AUDIO) != 0 && OpenDevice();
    if (!open && !DriverIsDummy()) {
        const std::string reason = SDL_GetError();
        open = StartDummyDriver() && OpenDevice();
        if (open) {
            LogWarning("SdlAudio: no audio device (" + reason +
                       "); playing silently on the dummy driver");
        }
    }
    if (!open) {
        LogError(std::string("SdlAudio: no audio device, not even the dummy driver (") +
                 SDL_GetError() + "); sounds follow the frame clock");
        return false;
    }
    m_Dummy = DriverIsDummy();
    // SDL 2 reports no output latency; the block being played is what we know of.
    // The rest of the output path is what the player's calibrated offset covers.
    AudioMixer::Get().SetOutputLatencyFrames(m_BufferFrames);
    const char* driver = SDL_GetCurrentAudioDriver();
    m_Driver = driver ? driver : "?";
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
    m_Dummy = false;
    m_NoDevice = false;
    m_BufferFrames = 0;
}

}  // namespace engine
