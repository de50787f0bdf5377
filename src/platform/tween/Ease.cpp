/*
 * Turns progress into eased progress with one formula per curve, clamping first.
 */
#include "tween/Ease.h"

#include "engine/Math.h"

namespace engine {

float EvaluateEase(Ease ease, float t) {
    t = math::Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            constexpr float kOvershoot = 1.70158f;
            const float u = t - 1;
            // At t = 0.5, u is -0.5 and the result is about 1.09, already past the end value.
            return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
        }
    }
    return t;
}

}  // namespace engine
