/*
 * Turns the commands posted by sources into mixed stereo sound and reports back where each voice
 * stands. Commands wait in a mutex-guarded queue until Mix (device mode) or Advance (headless)
 * drains it into the voices' live parameters, which belong to the audio side. The attached voices
 * are then rendered and moved on, and Publish stores their positions and states in atomics,
 * followed by the count of commands taken. That count also decides when retired objects may be
 * freed, so a command must be posted before the object it replaces is retired. A sequence counter
 * around each block lets the main thread read a matching set of positions and stamp.
 */
#include "audio/AudioMixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/Voice.h"
#include "engine/Log.h"

namespace engine {

namespace audio_detail {

namespace {

// Positions are in clip frames, not seconds. With a clip of 120000 frames at 48000 Hz, seeking to
// 3 s gives 144000: a looping voice wraps to 24000, any other rests at 120000 and stops. Negative
// times go to 0.
void SeekTo(VoiceParams& p, double seconds) {
    if (p.clip == nullptr) {
        p.pos = 0.0;
        return;
    }
    const auto total = static_cast<double>(p.clip->samples());
    const double f = std::max(0.0, seconds) * p.clip->frequency();
    if (f < total) {
        p.pos = f;
    } else if (p.loop) {
        p.pos = std::fmod(f, total);
    } else {
        // Past the end: rest at the end rather than read beyond it.
        p.pos = total;
        p.state = AudioPlayState::Stopped;
    }
}

}  // namespace

// Runs twice for each command: on the source's forecast when it is sent, and on the mixer's live
// copy when it is taken. Both copies must follow the same rules, so the result may depend on
// nothing but the parameters and the command. Attach and Detach change the voice list instead,
// which TakeCommands handles.
void Apply(VoiceParams& p, const VoiceCommand& c) {
    switch (c.op) {
        case VoiceOp::Attach:
        case VoiceOp::Detach:
            break;
        case VoiceOp::SetClip:
            p.clip = c.clip;
            // The old window reads the old clip, so it goes with it; a streamed clip needs a
            // SetStream before it can play.
            p.stream = nullptr;
            p.state = AudioPlayState::Stopped;
            p.pos = 0.0;
            break;
        case VoiceOp::SetStream:
            p.stream = c.stream;
            break;
        case VoiceOp::SetLoop:
            p.loop = c.value != 0.0;
            break;
        case VoiceOp::SetVolume:
            p.volume = static_cast<float>(c.value);
            break;
        case VoiceOp::SetPitch:
            p.pitch = static_cast<float>(c.value);
            break;
        case VoiceOp::Play:
            // Play restarts from frame 0, even when already playing. It is ignored without a clip,
            // or for a streamed clip whose window has not been set, so Playing implies a clip.
            if (p.clip != nullptr && (!p.clip->IsStreamed() || p.stream != nullptr)) {
                p.state = AudioPlayState::Playing;
                p.pos = 0.0;
            }
            break;
        case VoiceOp::Pause:
            if (p.state == AudioPlayState::Playing)
                p.state = AudioPlayState::Paused;
            break;
        case VoiceOp::UnPause:
            if (p.state == AudioPlayState::Paused) {
                p.state = AudioPlayState::Playing;
                // Moving by zero frames rechecks the end: a voice resting there wraps if it loops,
                // or stops.
                AdvancePosition(p, 0.0);
            }
            break;
        case VoiceOp::Stop:
            p.state = AudioPlayState::Stopped;
            p.pos = 0.0;
            break;
        case VoiceOp::Seek:
            SeekTo(p, c.value);
            break;
    }
}

// `frames` counts clip frames, not output frames. At the end a looping voice keeps the overshoot,
// so position 1000.5 in a clip of 1000 frames becomes 0.5, and no time is lost at the seam.
void AdvancePosition(VoiceParams& p, double frames) {
    if (p.state != AudioPlayState::Playing || p.clip == nullptr)
        return;
    const auto total = static_cast<double>(p.clip->samples());
    p.pos += frames;
    if (p.pos < total)
        return;
    if (p.loop) {
        p.pos = std::fmod(p.pos, total);
    } else {
        p.pos = total;
        p.state = AudioPlayState::Stopped;
    }
}

// Clip frames per output frame. A 44100 Hz clip at pitch 1 gives 0.91875, so 480 output frames use
// up 441 clip frames.
double StepOf(const VoiceParams& p) {
    if (p.clip == nullptr)
        return 0.0;
    return static_cast<double>(p.clip->frequency()) * p.pitch / AudioMixer::kRate;
}

namespace {

// Adds `frames` output frames of `p` from clip position `pos`, linearly
// interpolated; `get(index, lr)` fetches one stereo frame of the clip.
template <class Get>
void RenderFrames(const VoiceParams& p, double pos, float* out, int frames, Get&& get) {
    const double step = StepOf(p);
    const auto total = static_cast<double>(p.clip->samples());
    const std::int64_t last = p.clip->samples() - 1;
    const float gain = p.volume;
    float a[2];
    float b[2];
    for (int i = 0; i < frames; ++i) {
        // A voice that ends inside the block leaves the rest of its frames untouched, so the other
        // voices in the sum are unaffected.
        if (pos >= total) {
            if (!p.loop)
                break;
            pos = std::fmod(pos, total);
        }
        // Position 10.25 splits into frame 10 and fraction 0.25, which mixes three quarters of
        // frame 10 with one quarter of frame 11.
        const auto i0 = static_cast<std::int64_t>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(i0));
        get(i0, a);
        // Hold the last frame at the end: a streamed loop then never seeks back just to
        // interpolate.
        if (i0 < last) {
            get(i0 + 1, b);
        } else {
            b[0] = a[0];
            b[1] = a[1];
        }
        out[2 * i] += gain * (a[0] + (b[0] - a[0]) * frac);
        out[2 * i + 1] += gain * (a[1] + (b[1] - a[1]) * frac);
        pos += step;
    }
}

void Render(const VoiceParams& p, float* out, int frames) {
    // A muted voice is skipped here, and so decodes nothing, but the callers advance its position
    // separately, so it comes back at the right place when the volume rises.
    if (p.state != AudioPlayState::Playing || p.clip == nullptr || p.volume <= 0.0f ||
        p.pitch <= 0.0f) {
        return;
    }
    if (p.stream != nullptr) {
        StreamWindow& s = *p.stream;
        RenderFrames(p, p.pos, out, frames, [&s](std::int64_t i, float* lr) { s.Frame(i, lr); });
        return;
    }
    if (p.clip->IsStreamed())
        return;
    const float* pcm = ClipAccess::Pcm(*p.clip);
    const int ch = ClipAccess::PcmChannels(*p.clip);
    RenderFrames(p, p.pos, out, frames, [pcm, ch](std::int64_t i, float* lr) {
        const float* f = pcm + static_cast<std::size_t>(i) * ch;
        lr[0] = f[0];
        // With one channel this is f[0] again, so mono reaches both ears; with two it is the right
        // channel.
        lr[1] = f[ch - 1];
    });
}

}  // namespace

}  // namespace audio_detail

using audio_detail::Voice;
using audio_detail::VoiceCommand;
using audio_detail::VoiceOp;

namespace {
constexpr int kScratchFrames = 1024;
}

AudioMixer& AudioMixer::Get() {
    // Never destroyed: sources owned by other singletons may outlive any static here.
    static AudioMixer* mixer = new AudioMixer();
    return *mixer;
}

AudioMixer::AudioMixer() : m_Scratch(static_cast<std::size_t>(kScratchFrames) * kChannels) {
    // Both buffers are reserved because they trade places in TakeCommands; clearing keeps their
    // capacity.
    m_Pending.reserve(256);
    m_Draining.reserve(256);
}

// The number returned is the count of commands posted so far, this one included. It is comparable
// with the taken count because commands are drained in the order they were posted.
std::uint64_t AudioMixer::Post(const VoiceCommand& cmd) {
    std::lock_guard lock(m_QueueMutex);
    m_Pending.push_back(cmd);
    return ++m_Posted;
}

// `seq` must belong to a command after which the mixer no longer uses `object`, such as the
// SetClip that replaces a clip or the Detach of a voice.
void AudioMixer::Retire(std::uint64_t seq, std::shared_ptr<void> object) {
    m_Released.push_back({seq, std::move(object)});
}

void AudioMixer::CollectReleased() {
    const auto taken = Taken();
    // With 7 commands taken, objects retired at 5 and 7 go and one retired at 8 stays.
    std::erase_if(m_Released, [taken](const Released& r) { return r.seq <= taken; });
}

void AudioMixer::TakeCommands() {
    {
        std::lock_guard lock(m_QueueMutex);
        // Only the swap happens under the lock, so a posting thread never waits for commands to be
        // applied. m_Draining is empty here, since each drain ends by clearing it.
        m_Pending.swap(m_Draining);
    }
    for (const VoiceCommand& c : m_Draining) {
        Voice* v = c.voice;
        if (c.op == VoiceOp::Attach) {
            v->next = m_Active;
            m_Active = v;
            v->attached = true;
        } else if (c.op == VoiceOp::Detach) {
            // Walks the links rather than the voices, so removing the head needs no special case.
            for (Voice** link = &m_Active; *link != nullptr; link = &(*link)->next) {
                if (*link == v) {
                    *link = v->next;
                    break;
                }
            }
            v->attached = false;
        } else {
            audio_detail::Apply(v->live, c);
        }
    }
    // Kept private to the audio side until Publish, so retired objects outlive the block being
    // mixed.
    m_TakenCount += m_Draining.size();
    m_Draining.clear();
}

void AudioMixer::Publish() {
    for (Voice* v = m_Active; v != nullptr; v = v->next) {
        v->publishedPos.store(v->live.pos, std::memory_order_relaxed);
        v->publishedState.store(v->live.state, std::memory_order_relaxed);
    }
    // Stored last, with release: a reader that loads this count with acquire also sees positions
    // at least as new as the commands it covers.
    m_Taken.store(m_TakenCount, std::memory_order_release);
}

void AudioMixer::Mix(float* out, int frames) {
    // Taken before any work, so that mixing time does not shift the moment the block counts as
    // pulled.
    const double stamp = DeviceNow();
    TakeCommands();
    // Seqlock: odd while this block's start positions and stamp are written.
    m_BlockSeq.fetch_add(1, std::memory_order_acq_rel);
    for (Voice* v = m_Active; v != nullptr; v = v->next)
        v->publishedBlockStart.store(v->live.pos, std::memory_order_relaxed);
    // Without a buffer or frames the call still drains commands and publishes, but no voice moves.
    if (out != nullptr && frames > 0) {
        std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
        for (Voice* v = m_Active; v != nullptr; v = v->next) {
            audio_detail::Render(v->live, out, frames);
            audio_detail::AdvancePosition(v->live, audio_detail::StepOf(v->live) * frames);
        }
    }
    m_BlockStamp.store(stamp, std::memory_order_relaxed);
    m_BlockFrames.store(std::max(frames, 0), std::memory_order_relaxed);
    Publish();
    m_BlockSeq.fetch_add(1, std::memory_order_release);
}

// Retries while the sequence is odd or has changed during the reads, since the values could then
// come from two different blocks.
AudioMixer::Block AudioMixer::ReadBlock(const Voice& v, double& startPos, double& endPos,
                                        int& state) const {
    Block b;
    for (int tries = 0; tries < 64; ++tries) {
        const auto before = m_BlockSeq.load(std::memory_order_acquire);
        if (before % 2 != 0) {
            std::this_thread::yield();
            continue;
        }
        startPos = v.publishedBlockStart.load(std::memory_order_relaxed);
        endPos = v.publishedPos.load(std::memory_order_relaxed);
        state = static_cast<int>(v.publishedState.load(std::memory_order_relaxed));
        b.stamp = m_BlockStamp.load(std::memory_order_relaxed);
        b.frames = m_BlockFrames.load(std::memory_order_relaxed);
        // Keeps the loads above from moving past the second look at the sequence, which would
        // defeat the check.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_BlockSeq.load(std::memory_order_relaxed) == before)
            return b;
    }
    // The device kept publishing: the position after the last whole block is still
    // a fair answer (a block ahead at most), where 0 would send the song clock back.
    endPos = v.publishedPos.load(std::memory_order_relaxed);
    state = static_cast<int>(v.publishedState.load(std::memory_order_relaxed));
    startPos = endPos;
    // Zero frames tells the caller not to interpolate within a block and to use the end position
    // as it is.
    b.frames = 0;
    return b;
}

void AudioMixer::SetDeviceClock(DeviceClock clock) {
    m_Clock = std::move(clock);
}

double AudioMixer::DeviceNow() const {
    if (m_Clock)
        return m_Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AudioMixer::Advance(double seconds) {
    if (!m_DeviceActive) {
        TakeCommands();
        // Negative, infinite and NaN times count as no time passed; commands are still taken and
        // published.
        const double dt = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
        m_FrameDebt += dt * kRate;
        // Whole frames are mixed and the fraction is carried over: steps of 1/144 s owe 333.33
        // frames each, so 333 are mixed and a third waits for the next call.
        const auto frames = static_cast<std::int64_t>(m_FrameDebt);
        m_FrameDebt -= static_cast<double>(frames);
        for (Voice* v = m_Active; v != nullptr; v = v->next) {
            auto& p = v->live;
            if (p.state != AudioPlayState::Playing)
                continue;
            // Mix (and so decode) what the frame covers; the position then moves by the exact
            // game time, not by whole output frames.
            audio_detail::VoiceParams chunk = p;
            // Works on a copy, so the voice's real position is untouched. 1600 frames take two
            // rounds, 1024 and then 576, and a voice that ends early leaves the loop.
            for (std::int64_t done = 0; done < frames && chunk.state == AudioPlayState::Playing;) {
                const int n =
                    static_cast<int>(std::min<std::int64_t>(kScratchFrames, frames - done));
                std::fill_n(m_Scratch.begin(), static_cast<std::size_t>(n) * kChannels, 0.0f);
                audio_detail::Render(chunk, m_Scratch.data(), n);
                audio_detail::AdvancePosition(chunk, audio_detail::StepOf(chunk) * n);
                done += n;
            }
            audio_detail::AdvancePosition(p, dt * p.clip->frequency() * p.pitch);
        }
        Publish();
    }
    CollectReleased();
}

void AudioMixer::SetDeviceActive(bool active) {
    // Call this after the callback has stopped, because draining touches the voice list that the
    // callback otherwise owns.
    if (!active && m_DeviceActive) {
        // The device has stopped: finish what it left in the queue here.
        TakeCommands();
        Publish();
    }
    m_DeviceActive = active;
}

void AudioMixer::Reset() {
    if (m_SourceCount > 0) {
        LogError("AudioMixer: Reset with " + std::to_string(m_SourceCount) +
                 " sources still alive; destroy them first");
    }
    // Publishing must come between taking and collecting, as it raises the count that lets retired
    // objects go. The posted and taken totals are not reset: they must keep matching each other.
    TakeCommands();
    Publish();
    CollectReleased();
    m_FrameDebt = 0.0;
    m_DeviceActive = false;
    m_Clock = nullptr;
    m_LatencyFrames.store(0, std::memory_order_relaxed);
    m_BlockStamp.store(0.0, std::memory_order_relaxed);
    m_BlockFrames.store(0, std::memory_order_relaxed);
}

}  // namespace engine
