#pragma once
// Internal to the audio layer: a source's state as the main thread and the
// audio thread each hold it, and the commands between them.

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/VorbisStream.h"

namespace engine::audio_detail {

/// The mixer's view of a decoded clip's PCM.
struct ClipAccess {
    static const float* Pcm(const AudioClip& c) { return c.m_Pcm.data(); }
    static int PcmChannels(const AudioClip& c) { return c.m_PcmChannels; }
};

/// Everything that decides what a voice plays. `pos` is in frames of the clip.
struct VoiceParams {
    const AudioClip* clip = nullptr;
    StreamWindow* stream = nullptr;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    AudioPlayState state = AudioPlayState::Stopped;
    double pos = 0.0;
};

enum class VoiceOp : std::uint8_t {
    Attach,
    Detach,
    SetClip,
    SetStream,
    SetLoop,
    SetVolume,
    SetPitch,
    Play,
    Pause,
    UnPause,
    Stop,
    Seek,
};

struct VoiceCommand {
    VoiceOp op;
    struct Voice* voice;
    const AudioClip* clip = nullptr;
    StreamWindow* stream = nullptr;
    double value = 0.0;  ///< flag, gain, rate or seconds, by `op`
};

/// One source's voice. The main-side half is touched by the main thread only,
/// the live half by whichever thread mixes; the published pair crosses over.
struct Voice {
    // Main thread.
    VoiceParams shown;          ///< last published state plus commands not yet taken
    std::uint64_t lastSeq = 0;  ///< sequence number of the newest command for this voice
    std::shared_ptr<AudioClip> clipRef;
    std::unique_ptr<StreamWindow> stream;  ///< read by the audio side only, once posted

    // Mixing side.
    VoiceParams live;
    Voice* next = nullptr;
    bool attached = false;

    // Written by the mixing side after each mix.
    std::atomic<double> publishedPos{0.0};
    std::atomic<AudioPlayState> publishedState{AudioPlayState::Stopped};
    /// Device mode: the position where the last block began.
    std::atomic<double> publishedBlockStart{0.0};
};

/// Applies a command (other than Attach/Detach) to a voice's parameters; the
/// main thread's forecast and the audio side use this same rule.
void Apply(VoiceParams& p, const VoiceCommand& c);
/// Moves a playing voice by `frames` clip frames: wraps when looping, else stops at the end.
void AdvancePosition(VoiceParams& p, double frames);
/// Clip frames one output frame moves by.
double StepOf(const VoiceParams& p);

}  // namespace engine::audio_detail
