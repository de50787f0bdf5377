/*
 * Controls one mixer voice from the main thread without waiting for the audio side. Each change is
 * applied at once to a forecast, `shown`, and posted as a command that the mixer later applies to
 * its own copy. Once the mixer has taken the voice's last command, Sync replaces the forecast's
 * position and state with the published ones. The source owns the clip and stream its voice points
 * to, and hands them to the mixer for release when they are replaced.
 */
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioMixer.h"
#include "audio/Voice.h"

namespace engine {

using audio_detail::Voice;
using audio_detail::VoiceCommand;
using audio_detail::VoiceOp;

// Brings the forecast up to what the mixer really did, once it has taken
// every command of this voice.
void AudioSource::Sync(Voice& v) {
    // While a command is still waiting, the published values predate it; copying them now would,
    // for example, show a source as stopped just after Play.
    if (AudioMixer::Get().Taken() < v.lastSeq)
        return;
    v.shown.pos = v.publishedPos.load(std::memory_order_relaxed);
    v.shown.state = v.publishedState.load(std::memory_order_relaxed);
}

AudioSource::AudioSource() : m_Voice(new Voice()) {
    auto& mixer = AudioMixer::Get();
    mixer.SourceCreated();
    m_Voice->lastSeq = mixer.Post({VoiceOp::Attach, m_Voice});
}

AudioSource::~AudioSource() {
    auto& mixer = AudioMixer::Get();
    const auto seq = mixer.Post({VoiceOp::Detach, m_Voice});
    // The voice is not deleted here because the mixer may still be walking its list; it is freed
    // after the Detach has been taken.
    mixer.Retire(seq, std::shared_ptr<Voice>(m_Voice));
    mixer.SourceDestroyed();
}

// Syncing comes first, so that the command is applied to the mixer's latest known position, and
// must precede the new lastSeq, which would hold it back.
void AudioSource::Send(Voice& v, const VoiceCommand& c) {
    Sync(v);
    audio_detail::Apply(v.shown, c);
    v.lastSeq = AudioMixer::Get().Post(c);
}

const std::shared_ptr<AudioClip>& AudioSource::clip() const {
    return m_Voice->clipRef;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    Voice& v = *m_Voice;
    // Setting the same clip again changes nothing, so playback goes on.
    if (clip == v.clipRef)
        return;
    // Sent before anything is retired: this makes lastSeq the number of the command that drops the
    // mixer's pointers to the old clip and stream.
    Send(v, {VoiceOp::SetClip, &v, clip.get()});
    auto& mixer = AudioMixer::Get();
    if (v.clipRef)
        mixer.Retire(v.lastSeq, std::move(v.clipRef));
    if (v.stream)
        mixer.Retire(v.lastSeq, std::shared_ptr<audio_detail::StreamWindow>(std::move(v.stream)));
    v.clipRef = std::move(clip);
}

bool AudioSource::loop() const {
    return m_Voice->shown.loop;
}
void AudioSource::SetLoop(bool loop) {
    Send(*m_Voice, {VoiceOp::SetLoop, m_Voice, nullptr, nullptr, loop ? 1.0 : 0.0});
}

float AudioSource::volume() const {
    return m_Voice->shown.volume;
}
void AudioSource::SetVolume(float volume) {
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    Send(*m_Voice, {VoiceOp::SetVolume, m_Voice, nullptr, nullptr, v});
}

float AudioSource::pitch() const {
    return m_Voice->shown.pitch;
}
void AudioSource::SetPitch(float pitch) {
    // NaN and infinity fall back to normal speed. At pitch 0 the voice stays Playing but is silent
    // and does not move.
    const float p = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f;
    Send(*m_Voice, {VoiceOp::SetPitch, m_Voice, nullptr, nullptr, p});
}

float AudioSource::time() const {
    Voice& v = *m_Voice;
    Sync(v);
    if (!v.clipRef)
        return 0.0f;
    return static_cast<float>(v.shown.pos / v.clipRef->frequency());
}

void AudioSource::SetTime(float seconds) {
    const double s = std::isfinite(seconds) ? seconds : 0.0;
    Send(*m_Voice, {VoiceOp::Seek, m_Voice, nullptr, nullptr, s});
}

void AudioSource::Play() {
    Voice& v = *m_Voice;
    if (!v.clipRef)
        return;
    // The decoder is opened here, on the main thread, and kept for later plays of the same clip.
    // SetStream must be posted before Play, which the mixer ignores for a streamed clip without a
    // window.
    if (v.clipRef->IsStreamed() && !v.stream) {
        v.stream = v.clipRef->OpenStream();
        if (!v.stream)
            return;
        Send(v, {VoiceOp::SetStream, &v, nullptr, v.stream.get()});
    }
    Send(v, {VoiceOp::Play, &v});
}

void AudioSource::Pause() {
    Send(*m_Voice, {VoiceOp::Pause, m_Voice});
}
void AudioSource::UnPause() {
    Send(*m_Voice, {VoiceOp::UnPause, m_Voice});
}
void AudioSource::Stop() {
    Send(*m_Voice, {VoiceOp::Stop, m_Voice});
}

bool AudioSource::awaitingDevice() const {
    const auto& mixer = AudioMixer::Get();
    return mixer.IsDeviceActive() && mixer.Taken() < m_Voice->lastSeq;
}

// Estimates the clip position at the speakers now, where time() gives the position the mixer has
// reached. Headless, or with commands still waiting, it returns the forecast.
double AudioSource::heardTime() const {
    Voice& v = *m_Voice;
    Sync(v);
    if (!v.clipRef)
        return 0.0;
    const double rate = v.clipRef->frequency();
    const auto& mixer = AudioMixer::Get();
    if (!mixer.IsDeviceActive() || mixer.Taken() < v.lastSeq)
        return v.shown.pos / rate;
    double start = 0.0;
    double end = 0.0;
    int state = 0;
    const AudioMixer::Block block = mixer.ReadBlock(v, start, end, state);
    if (static_cast<AudioPlayState>(state) != AudioPlayState::Playing || block.frames <= 0)
        return end / rate;
    // Clip frames per output frame, as the mixer steps this voice.
    const double step = rate * v.shown.pitch / AudioMixer::kRate;
    const int latency = std::max(mixer.OutputLatencyFrames(), block.frames);
    const double blockSeconds = static_cast<double>(block.frames) / AudioMixer::kRate;
    // Time since the pull counts for one block at most, so a late callback holds the clock instead
    // of letting it run ahead.
    const double since = std::clamp(mixer.DeviceNow() - block.stamp, 0.0, blockSeconds);
    // With a 48000 Hz clip at pitch 1, a block of 512 starting at frame 10000, a latency of 1024
    // and 256 frames elapsed, this gives 10000 + 512 - 1024 + 256 = 9744.
    const double heard =
        start + step * (block.frames - latency + since * AudioMixer::kRate);
    // A looping voice may have wrapped within the block; then only the start bounds it.
    return std::max(0.0, end >= start ? std::min(heard, end) : heard) / rate;
}

bool AudioSource::isPlaying() const {
    return state() == AudioPlayState::Playing;
}

AudioPlayState AudioSource::state() const {
    Sync(*m_Voice);
    return m_Voice->shown.state;
}

}  // namespace engine
