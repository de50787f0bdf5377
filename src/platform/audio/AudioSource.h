#pragma once
// A playing voice: a clip with loop, volume, pitch and a position.

#include <memory>

#include "audio/AudioClip.h"
#include "engine/Object.h"

namespace engine {

namespace audio_detail {
struct Voice;
struct VoiceCommand;
}  // namespace audio_detail

/// Whether a source sounds, is held, or is at rest.
enum class AudioPlayState : unsigned char { Stopped, Playing, Paused };

/// One voice of the mixer, as a component: the game's audio managers add
/// sources to their own object and refer to them by `Ref<AudioSource>`. It
/// also works standalone (tests, tools). Destroying it silences it. Never
/// plays by itself on creation. Main thread only: every call goes to the mixer as a command
/// and reads come from what the mixer actually played (frames consumed by
/// the device, or the frame clock headless), except right after a command,
/// when they show that command's effect until the mixer has taken it.
/// Holds a reference to its clip while it has one.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    /// The clip to play; null for none. Setting another clip stops the source at 0 s.
    const std::shared_ptr<AudioClip>& clip() const;
    void SetClip(std::shared_ptr<AudioClip> clip);

    /// Looping sources wrap at the clip's end and never stop by themselves.
    bool loop() const;
    void SetLoop(bool loop);

    /// Gain, 0..1 (clamped).
    float volume() const;
    void SetVolume(float volume);

    /// Playback rate: 1 is normal, 2 an octave up and twice as fast. Clamped to 0..3.
    float pitch() const;
    void SetPitch(float pitch);

    /// Position in seconds of clip time. Setting it at or past the end of a
    /// non-looping clip leaves the source stopped at the end (nothing more is
    /// read); a looping source wraps. Negative times read as 0.
    float time() const;
    void SetTime(float seconds);

    /// Starts the clip from 0 s (restarts a playing source). Streamed clips
    /// open a decoder of their own here (file I/O, allocates). Nothing without a clip.
    void Play();
    /// Holds the position; `isPlaying()` is false while paused.
    void Pause();
    /// Continues a paused source; a source that is not paused stays as it is.
    void UnPause();
    /// Silences the source and moves it back to 0 s.
    void Stop();

    /// Seconds of clip time being heard now. Headless: `time()`, exact. With a
    /// device: where the last block the device pulled began, less the device's
    /// latency beyond that block, moved on by the device clock since (at most one
    /// block, so it stops where the device stops); until the device has taken
    /// this source's last command, the forecast of `time()`.
    double heardTime() const;
    /// True while the device has not yet taken this source's last command (a
    /// play, seek or resume not yet heard). Always false headless.
    bool awaitingDevice() const;

    /// True while sounding: not paused, not stopped, and a non-looping clip not yet at its end.
    bool isPlaying() const;
    AudioPlayState state() const;

  private:
    static void Sync(audio_detail::Voice& v);
    static void Send(audio_detail::Voice& v, const audio_detail::VoiceCommand& c);

    audio_detail::Voice*
        m_Voice;  ///< owned by the mixer, which frees it once the audio thread lets go
};

}  // namespace engine
