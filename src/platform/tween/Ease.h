#pragma once
// Easing curves for tweens and sequences.

namespace engine {

/// Maps progress 0..1 to eased progress. OutBack overshoots past 1 before settling.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };

/// How a looping tween starts its next loop: from the start again, or back the way it came.
enum class LoopType { Restart, Yoyo };

/// Eased progress of `t` (clamped to 0..1); 0 maps to 0 and 1 to 1 for every curve.
float EvaluateEase(Ease ease, float t);

}  // namespace engine
