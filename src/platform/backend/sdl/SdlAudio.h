#pragma once
// The SDL audio device: 48 kHz stereo float, mixed by engine::AudioMixer in its callback.

#include <string>

namespace engine {

/// Whether the machine has something to play sound on: an ALSA card, or a
/// sound server's socket. Without one the drivers are not tried at all (ALSA
/// would print its own errors on the terminal).
bool HasSoundDevice();

/// Owns the audio device of the window build. `Open` starts the SDL audio
/// subsystem if needed and opens the default device with 512-frame buffers;
/// where no device opens (no sound card) it falls back to SDL's "dummy"
/// driver with one log line, so sources still advance by the frames the
/// driver consumes and the game plays on silently. While open the mixer is in
/// device mode. One per process; main thread. The destructor closes it.
class SdlAudio {
  public:
    /// A power of two: SDL 2.26 corrupts the heap with some other sizes.
    static constexpr int kBufferFrames = 512;

    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// True when a device (real or dummy) plays; false (logged) when none
    /// could be opened, the mixer then staying headless on the frame clock.
    bool Open();
    /// Stops the callback and returns the mixer to headless mode. Safe to call twice.
    void Close();

    bool IsOpen() const { return m_Device != 0; }
    /// True when playing into the dummy driver (no sound card, or asked for).
    bool IsSilent() const { return m_Dummy; }
    /// Frames per callback the device granted.
    int BufferFrames() const { return m_BufferFrames; }
    /// For the start line: "sound: pulseaudio, 512-frame buffer", or why it is off.
    std::string Describe() const;

  private:
    bool OpenDevice();
    bool StartDummyDriver();

    unsigned int m_Device = 0;  ///< SDL_AudioDeviceID
    int m_BufferFrames = 0;
    bool m_Dummy = false;
    bool m_StartedSubsystem = false;
    /// The machine has no sound device; the dummy driver was taken at once.
    bool m_NoDevice = false;
    std::string m_Driver;
};

}  // namespace engine
