#pragma once
// Game time of the current world (kept by its scene), as the frame loop sets
// it. Delta times are single precision, as the engine's are; the running total
// is double.

namespace engine {

class Time {
  public:
    /// Scaled seconds of this frame (inside FixedUpdate: the fixed step).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float TimeScale();
    static void SetTimeScale(float scale);
    /// Frames started since the world began (the first frame is 1).
    static int FrameCount();
    /// Scaled seconds since the world began.
    static double TimeSinceStart();
    static double UnscaledTimeSinceStart();

    // Set by the frame loop.
    static void BeginFrame(float unscaledDt);
    static void EnterFixedStep();
    static void LeaveFixedStep();
};

}  // namespace engine
