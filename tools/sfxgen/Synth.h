#pragma once
// A tiny deterministic synthesiser: tones with envelopes mixed into a buffer.

#include <cstdint>
#include <vector>

namespace sfxgen {

enum class Wave { Sine, Triangle, Square, Pluck, Bell, Noise };

/// Attack and release in seconds; `decay` is the exponential fall per second
/// after the attack (0 holds the level until the release).
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double release = 0.02;
};

/// Interleaved stereo at `rate` Hz. A looping buffer wraps what sounds past its
/// end round to its start, so the loop point is seamless.
class Buffer {
  public:
    Buffer(double seconds, int rate, bool loop);

    /// Adds one note: `start` and `length` in seconds (the release follows the
    /// length), `pan` -1 left .. 1 right.
    void Tone(double start, double length, double freq, double amp, Wave wave, Envelope env,
              double pan = 0.0);
    /// A tone whose frequency glides from `f0` to `f1` over its length.
    void Glide(double start, double length, double f0, double f1, double amp, Wave wave,
               Envelope env, double pan = 0.0);
    /// Scales to the given peak.
    void Normalize(double peak);
    /// Interleaved frames, mono (averaged) or stereo.
    std::vector<float> Interleaved(int channels) const;

    int rate() const { return m_Rate; }
    std::int64_t frames() const { return static_cast<std::int64_t>(m_Left.size()); }

  private:
    void Render(double start, double length, double f0, double f1, double amp, Wave wave,
                Envelope env, double pan);

    int m_Rate;
    bool m_Loop;
    std::vector<double> m_Left;
    std::vector<double> m_Right;
    std::uint32_t m_Noise = 0x1234567u;
};

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double Midi(double note);

}  // namespace sfxgen
