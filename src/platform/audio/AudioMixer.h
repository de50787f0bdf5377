#pragma once
// The one mixer: every playing AudioSource summed to 48 kHz stereo float.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

namespace audio_detail {
struct Voice;
struct VoiceCommand;
}  // namespace audio_detail

/// Mixes every playing source to interleaved stereo float at `kRate` Hz.
/// One per process (`Get()`), alive until exit.
///
/// Two modes:
/// - headless (default): the frame loop calls `Advance(seconds)` once per
///   frame on the main thread; each source moves by exactly that much clip
///   time (times its pitch), so runs are deterministic; what is mixed is dropped.
/// - device (`SetDeviceActive(true)`, done by the SDL backend): the audio
///   device callback, the one other thread, pulls frames with `Mix`, and
///   positions follow the frames it consumed. `Advance` then only frees what
///   the audio thread has finished with.
///
/// Threading: AudioSource calls post commands to a short mutex-guarded queue
/// that `Mix` swaps out at its start; the audio thread allocates nothing and
/// opens no file (streamed clips' decoders read and seek their own stream).
/// Clips, decoders and voices released on the main thread are kept alive until
/// the audio thread has taken every command that referred to them.
class AudioMixer {
  public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    static AudioMixer& Get();

    /// Headless: drains commands and moves every playing source by `seconds`
    /// of game time (mixing the matching frames into a scratch buffer).
    /// Device mode: frees released objects only. Main thread, once per frame.
    void Advance(double seconds);

    /// Writes `frames` frames (2 floats each) to `out`, overwriting it.
    /// Called by the audio device callback; tests call it in place of a device.
    /// No allocation, no file opening.
    void Mix(float* out, int frames);

    /// Switches between device mode (true) and headless. Main thread, while no
    /// callback runs (the SDL backend sets it around opening and closing the device).
    void SetDeviceActive(bool active);
    bool IsDeviceActive() const { return m_DeviceActive; }

    /// Seconds on a steady clock; the device callback stamps each block with it
    /// and the main thread reads it to place the sound between blocks.
    using DeviceClock = std::function<double()>;
    /// Replaces the clock (tests feed a fake device); null restores the steady
    /// clock. Main thread, while no callback runs.
    void SetDeviceClock(DeviceClock clock);
    /// Now on the device clock.
    double DeviceNow() const;

    /// Frames between what the device has pulled and what is heard at the
    /// moment it pulls a block: at least the block itself. Set by the backend
    /// that opens the device; 0 until then (taken as one block).
    void SetOutputLatencyFrames(int frames) { m_LatencyFrames.store(frames, std::memory_order_relaxed); }
    int OutputLatencyFrames() const { return m_LatencyFrames.load(std::memory_order_relaxed); }

    /// The last block the device pulled: when (device clock) and how many frames.
    struct Block {
        double stamp = 0;
        int frames = 0;
    };

    /// Sources alive (playing or not). Main thread.
    int SourceCount() const { return m_SourceCount; }

    /// Back to a fresh headless mixer for tests: takes pending commands and
    /// frees released objects. Sources must be gone first (logs an error otherwise).
    void Reset();

  private:
    friend class AudioSource;
    AudioMixer();

    /// Queues `cmd` for the mixer (main thread); returns its sequence number.
    std::uint64_t Post(const audio_detail::VoiceCommand& cmd);
    /// Keeps `object` alive until the audio thread has taken command `seq`.
    void Retire(std::uint64_t seq, std::shared_ptr<void> object);
    /// Commands the audio side has taken so far.
    std::uint64_t Taken() const { return m_Taken.load(std::memory_order_acquire); }
    void SourceCreated() { ++m_SourceCount; }
    void SourceDestroyed() { --m_SourceCount; }

    void TakeCommands();
    void Publish();
    /// The voice's position at the start of the last device block, its state and
    /// position after it, and that block, read consistently (the device may be
    /// publishing the next one meanwhile).
    Block ReadBlock(const audio_detail::Voice& v, double& startPos, double& endPos,
                    int& state) const;
    void CollectReleased();

    std::mutex m_QueueMutex;
    std::vector<audio_detail::VoiceCommand> m_Pending;   ///< guarded by m_QueueMutex
    std::vector<audio_detail::VoiceCommand> m_Draining;  ///< audio side
    std::uint64_t m_Posted = 0;                          ///< main thread
    std::atomic<std::uint64_t> m_Taken{0};
    std::uint64_t m_TakenCount = 0;  ///< audio side

    audio_detail::Voice* m_Active = nullptr;  ///< audio side: intrusive list of attached voices
    std::vector<float> m_Scratch;             ///< headless mixing target

    struct Released {
        std::uint64_t seq;
        std::shared_ptr<void> object;
    };
    std::vector<Released> m_Released;  ///< main thread
    double m_FrameDebt = 0.0;          ///< headless: output frames owed to the clock
    bool m_DeviceActive = false;
    int m_SourceCount = 0;

    DeviceClock m_Clock;                   ///< main thread writes, while no callback runs
    std::atomic<int> m_LatencyFrames{0};
    std::atomic<std::uint64_t> m_BlockSeq{0};  ///< odd while a block is being published
    std::atomic<double> m_BlockStamp{0.0};
    std::atomic<int> m_BlockFrames{0};
};

}  // namespace engine
