/*
 * Turns a score into mono samples by adding each instrument's voice, sample by sample, into shared
 * buffers. Render drives it: drums, bass and chords go straight into the mix, while melody and
 * arpeggio go into a second track that Echo copies into the mix with its repeats. Times arrive in
 * beats and are turned into sample positions with the seconds per beat. Pitched voices keep their
 * own phase and filter state per note and leave timing and loudness to PlayTone. The drums share
 * one noise generator, so the order of the hits affects the result. Levelling and fades come last,
 * because they need the finished mix.
 */
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace democontent {

namespace {

// A double, so that quotients such as 185 / kRate keep their fraction instead of becoming integer
// zero.
constexpr double kRate = kSampleRate;

// A table with linear interpolation is several times cheaper than std::sin and
// plenty for a soundtrack.
class SineTable {
  public:
    SineTable() {
        // The loop runs to kSize inclusive: the additional last entry lets interpolation read i +
        // 1 when i is 4095.
        for (int i = 0; i <= kSize; ++i)
            m_Values[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(6.283185307179586 * i / kSize));
    }
    /// `cycles` is the phase in turns; any value.
    float operator()(double cycles) const {
        // Only the fraction of a turn counts, so voices may let their phase grow. 2.25 turns
        // becomes 0.25, entry 1024, where the sine is 1.
        const double x = (cycles - std::floor(cycles)) * kSize;
        const int i = static_cast<int>(x);
        const float f = static_cast<float>(x - i);
        return m_Values[static_cast<std::size_t>(i)] +
               f * (m_Values[static_cast<std::size_t>(i) + 1] -
                    m_Values[static_cast<std::size_t>(i)]);
    }

  private:
    static constexpr int kSize = 4096;
    std::array<float, kSize + 1> m_Values{};
};

const SineTable& Sine() {
    // Built on first use. C++ guarantees that a local static is initialised once even when several
    // threads arrive together, as they do when songs render in parallel.
    static const SineTable table;
    return table;
}

class Noise {
  public:
    // Xorshift would stay at zero for good if it started there, so the lowest bit is forced on.
    // Seeds 2 and 3 therefore give the same sequence.
    explicit Noise(std::uint32_t seed) : m_State(seed | 1u) {}
    /// In [-1, 1).
    float Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // Reading the state as signed gives values on both sides of zero.
        return static_cast<float>(static_cast<std::int32_t>(m_State)) * (1.0f / 2147483648.0f);
    }

  private:
    std::uint32_t m_State;
};

// A rational curve close to tanh. At the clamp limit it gives 3 * 36 / 108 = 1 exactly, so the
// curve meets its ceiling without a step; without the clamp it would rise past 1 again.
float SoftClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

double MidiToHz(int pitch) {
    // Note 69 is 440 Hz and twelve semitones double it, so 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

/// Per-sample factor of an exponential decay with time constant `seconds`.
double DecayPerSample(double seconds) {
    // After `seconds` the product of the factors is 1/e, about 0.37. The argument must be above
    // zero.
    return std::exp(-1.0 / (seconds * kRate));
}

// Correction that rounds the jump of a saw or square over one sample on either side, which reduces
// aliasing. `t` is the phase in [0, 1) and `dt` its step per sample. At t = 0 it returns -1, so a
// saw that starts at -1 becomes 0, the middle of its jump.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

class Track {
  public:
    explicit Track(std::size_t frames) : m_Samples(frames, 0.0f) {}
    std::size_t Size() const { return m_Samples.size(); }
    // Indexing is unchecked; the voices limit their loops to the track's size beforehand.
    float& operator[](std::size_t i) { return m_Samples[i]; }
    std::vector<float>& Samples() { return m_Samples; }

  private:
    std::vector<float> m_Samples;
};

// ---- drums ---------------------------------------------------------------

void Kick(Track& out, std::size_t at, float gain, Noise& noise) {
    // The subtraction is unsigned, so `at` must lie inside the track; PlayHit makes sure of it.
    // After 0.4 s the amplitude is down to about 5 %.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(0.4 * kRate), out.Size() - at);
    const double ampDecay = DecayPerSample(0.13);
    const double sweepDecay = DecayPerSample(0.035);
    double amp = 1, sweep = 1, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The frequency falls from 171 Hz toward 46 Hz and is near 92 Hz after 35 ms. Adding it up
        // in the phase keeps the wave continuous during the sweep.
        phase += (46 + 125 * sweep) / kRate;
        float s = static_cast<float>(amp) * Sine()(phase);
        // A noise click that fades out linearly over the first 100 samples, about 2 ms.
        if (i < 100)
            s += noise.Next() * 0.35f * (1 - static_cast<float>(i) / 100);
        out[at + i] += gain * s;
        amp *= ampDecay;
        sweep *= sweepDecay;
    }
}

// Noise through a one-pole high-pass, shaped by an exponential decay.
void NoiseBurst(Track& out, std::size_t at, float gain, double seconds, double decay,
                float highPass, Noise& noise) {
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(seconds * kRate), out.Size() - at);
    const double k = DecayPerSample(decay);
    double amp = 1;
    float prevIn = 0, y = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = noise.Next();
        // Only changes of the input get through, and a constant input dies away. A smaller
        // coefficient removes more of the low end, so the hats at 0.5 are thinner than the snare
        // at 0.8.
        y = highPass * (y + x - prevIn);
        prevIn = x;
        out[at + i] += gain * static_cast<float>(amp) * y;
        amp *= k;
    }
}

// A 185 Hz body that fades quickly under a longer burst of noise.
void Snare(Track& out, std::size_t at, float gain, Noise& noise) {
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(0.25 * kRate), out.Size() - at);
    const double k = DecayPerSample(0.03);
    double amp = 1, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        phase += 185 / kRate;
        out[at + i] += gain * 0.6f * static_cast<float>(amp) * Sine()(phase);
        amp *= k;
    }
    NoiseBurst(out, at, gain * 0.7f, 0.25, 0.055, 0.8f, noise);
}

void Clap(Track& out, std::size_t at, float gain, Noise& noise) {
    // Three bursts 11 ms apart, and a longer tail that begins with the third. Each start is tested
    // again because PlayHit checked only the first position.
    for (double offset : {0.0, 0.011, 0.022}) {
        const std::size_t start = at + static_cast<std::size_t>(offset * kRate);
        if (start < out.Size())
            NoiseBurst(out, start, gain * 0.5f, 0.015, 0.004, 0.7f, noise);
    }
    const std::size_t tail = at + static_cast<std::size_t>(0.022 * kRate);
    if (tail < out.Size())
        NoiseBurst(out, tail, gain * 0.7f, 0.3, 0.07, 0.7f, noise);
}

void PlayHit(Track& out, const Hit& hit, double secondsPerBeat, Noise& noise) {
    const std::size_t at = static_cast<std::size_t>(hit.beat * secondsPerBeat * kRate);
    // Hits beyond the end are dropped here, before the drums compute the remaining length, which
    // would wrap around.
    if (at >= out.Size())
        return;
    const float v = hit.velocity;
    switch (hit.drum) {
        case Drum::Kick:
            Kick(out, at, 0.75f * v, noise);
            break;
        case Drum::Snare:
            Snare(out, at, 0.5f * v, noise);
            break;
        case Drum::Clap:
            Clap(out, at, 0.55f * v, noise);
            break;
        // The hats and the crash share one filter setting and differ in level, length and decay.
        case Drum::HatClosed:
            NoiseBurst(out, at, 0.4f * v, 0.08, 0.014, 0.5f, noise);
            break;
        case Drum::HatOpen:
            NoiseBurst(out, at, 0.2f * v, 0.3, 0.08, 0.5f, noise);
            break;
        case Drum::Crash:
            NoiseBurst(out, at, 0.16f * v, 1.8, 0.5, 0.5f, noise);
            break;
    }
}

// ---- pitched voices ------------------------------------------------------

struct Envelope {
    double attack;   // seconds to full level
    double decay;    // time constant toward the sustain level
    double sustain;  // level while held
    double release;  // time constant after the note ends
};

/// Calls `wave(i, t)` for every sample of the note and adds it, shaped by `env`.
template <class Wave>
void PlayTone(Track& out, const Tone& tone, double secondsPerBeat, float gain, const Envelope& env,
              Wave&& wave) {
    const std::size_t at = static_cast<std::size_t>(tone.beat * secondsPerBeat * kRate);
    if (at >= out.Size())
        return;
    const std::size_t held = static_cast<std::size_t>(tone.length * secondsPerBeat * kRate);
    // The tail lasts five release time constants, which leaves under 1 % of the level at the cut,
    // and stops at the end of the track.
    const std::size_t n =
        std::min(held + static_cast<std::size_t>(5 * env.release * kRate), out.Size() - at);
    // At least one sample, so that the level starts from a full attack even when the attack time
    // rounds down to nothing.
    const std::size_t attack =
        std::max<std::size_t>(1, static_cast<std::size_t>(env.attack * kRate));
    const double decay = DecayPerSample(env.decay);
    const double release = DecayPerSample(env.release);
    double level = 0;
    const float g = gain * tone.velocity;
    for (std::size_t i = 0; i < n; ++i) {
        // The attack is tested before the held length, so a very short note still rises fully
        // before its release. The later branches continue from the current level and so cause no
        // jump.
        if (i < attack)
            level = static_cast<double>(i + 1) / attack;
        else if (i < held)
            level = env.sustain + (level - env.sustain) * decay;
        else
            level *= release;
        // The waves advance their phase on each call, so they must be called exactly once per
        // sample and in order.
        out[at + i] += g * static_cast<float>(level) * wave(i);
    }
}

void Lead(Track& out, const Tone& tone, double spb, Category type) {
    const double f = MidiToHz(tone.pitch);
    // Vibrato begins 9702 samples into the note and bends the pitch by 0.3 %, about 5 cents.
    const double vibratoStart = 0.22 * kRate;
    double phaseA = 0, phaseB = 0, lfo = 0;
    float low = 0;
    const float cutoff = type == Category::KPop ? 0.45f : 0.35f;  // one-pole coefficient
    PlayTone(out, tone, spb, 0.4f, {0.01, 0.15, 0.75, 0.05}, [&](std::size_t i) {
        lfo += 5.5 / kRate;
        const double wobble = i > vibratoStart ? 1 + 0.003 * Sine()(lfo) : 1.0;
        const double dtA = f * wobble / kRate;
        float raw;
        if (type == Category::KPop) {
            // The second saw is about 6 cents sharp, so the pair beats slowly: about 1.5 times a
            // second at 440 Hz.
            const double dtB = dtA * 1.0035;
            phaseA += dtA;
            // PolyBlep and the plain saw need a phase in [0, 1), so it is wrapped at every step.
            phaseA -= std::floor(phaseA);
            phaseB += dtB;
            phaseB -= std::floor(phaseB);
            raw = static_cast<float>(0.5 * ((2 * phaseA - 1 - PolyBlep(phaseA, dtA)) +
                                            (2 * phaseB - 1 - PolyBlep(phaseB, dtB))));
        } else {
            phaseA += dtA;
            phaseA -= std::floor(phaseA);
            // A square jumps twice per turn. Shifting the phase by half a turn puts the falling
            // edge at zero, where PolyBlep can correct it too.
            double half = phaseA + 0.5;
            half -= std::floor(half);
            raw = static_cast<float>((phaseA < 0.5 ? 1.0 : -1.0) + PolyBlep(phaseA, dtA) -
                                     PolyBlep(half, dtA));
        }
        low += cutoff * (raw - low);
        return low;
    });
}

void ElectricPiano(Track& out, const Tone& tone, double spb, float gain) {
    const double dt = MidiToHz(tone.pitch) / kRate;
    const double indexDecay = DecayPerSample(0.25);
    double phase = 0, index = 0.28;
    PlayTone(out, tone, spb, gain, {0.005, 0.6, 0.45, 0.1}, [&](std::size_t) {
        phase += dt;
        // The wave modulates its own phase. The index is in turns and sinks from 0.28 to 0.05, so
        // the note starts bright and mellows.
        const float s = Sine()(phase + index * Sine()(phase));
        index = 0.05 + (index - 0.05) * indexDecay;
        return s;
    });
}

void Pluck(Track& out, const Tone& tone, double spb) {
    const double dt = MidiToHz(tone.pitch) / kRate;
    const double shimmerDecay = DecayPerSample(0.03);
    double phase = 0, shimmer = 0.3;
    // With a sustain of zero the note fades even while held. The shimmer, two octaves up, is gone
    // much sooner.
    PlayTone(out, tone, spb, 0.14f, {0.002, 0.12, 0.0, 0.04}, [&](std::size_t) {
        phase += dt;
        const float s = Sine()(phase) + static_cast<float>(shimmer) * Sine()(phase * 4);
        shimmer *= shimmerDecay;
        return s;
    });
}

void Bass(Track& out, const Tone& tone, double spb) {
    const double dt = MidiToHz(tone.pitch) / kRate;
    double phase = 0;
    PlayTone(out, tone, spb, 0.3f, {0.004, 0.2, 0.75, 0.04}, [&](std::size_t) {
        phase += dt;
        // Driving the sine to 2.2 flattens its peaks, which adds odd harmonics to the plain tone.
        return SoftClip(2.2f * Sine()(phase));
    });
}

// A dotted-eighth echo on the lead, softened a little on every repeat.
void Echo(Track& lead, Track& mix, double secondsPerBeat) {
    // At 120 bpm this is 0.375 s, or 16537 samples. It must be at least one, since the line is
    // read at once.
    const std::size_t delay = static_cast<std::size_t>(0.75 * secondsPerBeat * kRate);
    std::vector<float> line(delay, 0.0f);
    std::size_t pos = 0;
    float low = 0;
    for (std::size_t i = 0; i < lead.Size(); ++i) {
        // The slot is read before it is overwritten, so it holds what was stored `delay` samples
        // ago.
        const float delayed = line[pos];
        low += 0.35f * (delayed - low);
        // The filtered signal is fed back, so each repeat is duller and has about a third of the
        // level: 0.24, then 0.077.
        line[pos] = lead[i] + 0.32f * low;
        pos = pos + 1 == delay ? 0 : pos + 1;
        // The dry lead enters the mix here as well; Render doesn't add it separately.
        mix[i] += lead[i] + 0.24f * low;
    }
}

}  // namespace

std::vector<float> Render(const Score& score) {
    const double spb = score.SecondsPerBeat();
    const std::size_t frames = static_cast<std::size_t>(score.seconds * kRate);
    Track mix(frames);
    Track lead(frames);

    Noise noise(0x0DDBA11u + static_cast<std::uint32_t>(score.tonic));
    for (const Hit& h : score.drums)
        PlayHit(mix, h, spb, noise);
    for (const Tone& t : score.bass)
        Bass(mix, t, spb);
    for (const Tone& t : score.chords)
        ElectricPiano(mix, t, spb, 0.14f);
    for (const Tone& t : score.melody)
        Lead(lead, t, spb, score.type);
    for (const Tone& t : score.arpeggio)
        Pluck(lead, t, spb);
    Echo(lead, mix, spb);

    std::vector<float>& out = mix.Samples();
    // The tiny floor keeps the division below valid when the score is silent.
    float peak = 1e-6f;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    // Normalise, then round off the few drum transients that stick out.
    const float drive = 1.3f / peak;
    // The loudest sample arrives at 1.3 and leaves at exactly 0.85. One at half the peak leaves at
    // about 0.56, not 0.425, so quiet parts gain loudness.
    const float norm = 0.85f / SoftClip(1.3f);
    const std::size_t fadeIn = static_cast<std::size_t>(0.005 * kRate);
    const std::size_t fadeOut = static_cast<std::size_t>(1.5 * kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float s = SoftClip(out[i] * drive) * norm;
        if (i < fadeIn)
            s *= static_cast<float>(i) / fadeIn;
        // Written as a sum because size - fadeOut would wrap around for a track shorter than 1.5
        // s.
        if (i + fadeOut > out.size())
            s *= static_cast<float>(out.size() - i) / fadeOut;
        out[i] = s;
    }
    // `out` is a reference into `mix`, so without the move the whole buffer would be copied.
    return std::move(out);
}

}  // namespace democontent
