#pragma once

namespace DemoLogic {

struct GameConfig {
    /// Chart times are integer milliseconds; divide by this for seconds.
    static constexpr float MillisecondsToSeconds = 1000.f;
    /// Seconds.
    static constexpr float PressTime = 0.05f;
};

}  // namespace DemoLogic
