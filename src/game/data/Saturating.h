#pragma once
// Counters fed from outside (saves, catalogues) or from play never wrap around:
// they stop at the 32-bit limits.

#include <cmath>
#include <cstdint>
#include <limits>

namespace DemoLogic::Saturating {

inline int32_t Add(int32_t a, int32_t b) {
    int32_t r = 0;
    if (!__builtin_add_overflow(a, b, &r))
        return r;
    return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

inline int32_t Sub(int32_t a, int32_t b) {
    int32_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r))
        return r;
    return b < 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

/// Truncation toward zero; NaN reads as 0, values beyond the range as its limits.
inline int32_t Truncate(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace DemoLogic::Saturating
