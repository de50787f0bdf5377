/*
 * Synthesises notes and mixes them additively into separate left and right double buffers.
 * Fixed-pitch and gliding notes share one render loop, which tracks oscillator phase, shapes each
 * sample with the envelope and pans it. Samples accumulate without limiting, so peak scaling
 * belongs after the last note and before the export to float. The noise state carries over from
 * note to note, so the order of noise notes affects the output.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The release is a linear fade multiplied onto the attack and decay level, so it starts from
// whatever level the note has reached. With no release, the level is zero as soon as t passes
// length.
double Level(const Envelope& env, double t, double length) {
    double a = env.attack > 0 ? std::min(1.0, t / env.attack) : 1.0;
    if (env.decay > 0 && t > env.attack)
        a *= std::exp(-env.decay * (t - env.attack));
    if (t > length) {
        const double r = env.release > 0 ? 1.0 - (t - length) / env.release : 0.0;
        a *= std::max(0.0, r);
    }
    return a;
}

}  // namespace

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

Buffer::Buffer(double seconds, int rate, bool loop)
    : m_Rate(rate),
      m_Loop(loop),
      m_Left(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0),
      m_Right(m_Left.size(), 0.0) {}

void Buffer::Tone(double start, double length, double freq, double amp, Wave wave, Envelope env,
                  double pan) {
    Render(start, length, freq, freq, amp, wave, env, pan);
}

void Buffer::Glide(double start, double length, double f0, double f1, double amp, Wave wave,
                   Envelope env, double pan) {
    Render(start, length, f0, f1, amp, wave, env, pan);
}

void Buffer::Render(double start, double length, double f0, double f1, double amp, Wave wave,
                    Envelope env, double pan) {
    const auto total = static_cast<std::int64_t>(m_Left.size());
    if (total == 0)
        return;
    const auto first = static_cast<std::int64_t>(std::llround(start * m_Rate));
    const auto count = static_cast<std::int64_t>(std::ceil((length + env.release) * m_Rate));
    // Equal-power pan.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    const double gl = std::cos(angle) * amp;
    const double gr = std::sin(angle) * amp;
    double phase = 0.0;
    double modPhase = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t at = first + i;
        if (at >= total) {
            if (!m_Loop)
                break;
            at %= total;
        }
        const double t = static_cast<double>(i) / m_Rate;
        const double k = length > 0 ? std::min(1.0, t / length) : 1.0;
        // The glide is geometric, giving equal musical intervals in equal times: 200 to 800 Hz
        // passes 400 Hz halfway. A non-positive endpoint gives 0, which also avoids a bad
        // division; noise ignores the frequency.
        const double f = f0 > 0 && f1 > 0 ? f0 * std::pow(f1 / f0, k) : 0.0;
        // Summing per-sample steps keeps the waveform continuous while the frequency changes.
        // Wrapping to [0, 1) loses nothing, since the harmonics below use whole multiples of the
        // phase.
        phase += f / m_Rate;
        phase -= std::floor(phase);
        double s = 0.0;
        switch (wave) {
            case Wave::Sine:
                s = std::sin(kTwoPi * phase);
                break;
            case Wave::Triangle:
                s = 4.0 * std::abs(phase - 0.5) - 1.0;
                break;
            case Wave::Square:
                // A few odd harmonics: square-ish without harsh aliasing.
                for (int h = 1; h <= 7; h += 2)
                    s += std::sin(kTwoPi * phase * h) / h;
                s *= 0.9;
                break;
            case Wave::Pluck: {
                // Upper harmonics die faster than the fundamental, like a plucked string.
                for (int h = 1; h <= 5; ++h) {
                    s += std::sin(kTwoPi * phase * h) * std::exp(-t * 6.0 * h) / h;
                }
                s += 0.3 * std::sin(kTwoPi * phase);
                break;
            }
            case Wave::Bell: {
                // The modulator needs its own phase: 3.5 is not a whole ratio, so deriving it from
                // the wrapped carrier phase would jump half a cycle at each wrap.
                modPhase += 3.5 * f / m_Rate;
                modPhase -= std::floor(modPhase);
                const double index = 2.5 * std::exp(-t * 5.0);
                s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
                break;
            }
            case Wave::Noise:
                m_Noise = m_Noise * 1664525u + 1013904223u;
                // The top 24 bits divided by 2^23 span 0 to just under 2, so the result lies in
                // [-1, 1).
                s = static_cast<double>(m_Noise >> 8) / static_cast<double>(1u << 23) - 1.0;
                break;
        }
        const double e = Level(env, t, length);
        m_Left[static_cast<std::size_t>(at)] += s * e * gl;
        m_Right[static_cast<std::size_t>(at)] += s * e * gr;
    }
}

void Buffer::Normalize(double peak) {
    double m = 0.0;
    for (std::size_t i = 0; i < m_Left.size(); ++i) {
        // One peak across both sides gives a shared gain, which preserves the stereo balance.
        m = std::max({m, std::abs(m_Left[i]), std::abs(m_Right[i])});
    }
    if (m <= 0.0)
        return;
    const double g = peak / m;
    for (auto& v : m_Left)
        v *= g;
    for (auto& v : m_Right)
        v *= g;
}

std::vector<float> Buffer::Interleaved(int channels) const {
    std::vector<float> out;
    out.reserve(m_Left.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < m_Left.size(); ++i) {
        if (channels == 1) {
            // Averaging keeps mono within the stereo peak, but a note panned hard to one side
            // comes out at half its level.
            out.push_back(static_cast<float>(0.5 * (m_Left[i] + m_Right[i])));
        } else {
            out.push_back(static_cast<float>(m_Left[i]));
            out.push_back(static_cast<float>(m_Right[i]));
        }
    }
    return out;
}

}  // namespace sfxgen
