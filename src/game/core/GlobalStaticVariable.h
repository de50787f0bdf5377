#pragma once
// The reference (design) screen: portrait 1024 x 2048 canvas units.

namespace DemoLogic {

struct GlobalStaticVariable {
    /// Height of the reference screen, in canvas units.
    static inline float StandardH = 2048.f;
    /// Width of the reference screen, in canvas units.
    static inline float StandardW = 1024.f;
};

}  // namespace DemoLogic
