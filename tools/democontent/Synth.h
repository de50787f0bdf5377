#pragma once
// Plays a score with small synthesised instruments into one mono track.

#include <vector>

#include "Score.h"

namespace democontent {

constexpr int kSampleRate = 44100;

/// Mono PCM at kSampleRate for the whole score, peak at most 0.85, which leaves the
/// encoder room to overshoot without clipping.
/// Deterministic; allocates about 12 bytes per sample.
std::vector<float> Render(const Score& score);

}  // namespace democontent
