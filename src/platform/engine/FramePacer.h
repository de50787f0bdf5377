#pragma once
// Frame pacing against a schedule: frame k is due at start + k periods, so the
// average rate is the target whatever the sleep's rounding, and a frame that
// comes on schedule is exactly one period of game time (the display shows
// whole frames; timer jitter is not motion). No clock of its own: the caller
// passes the time and does the sleeping, so tests run on made-up times.

#include <chrono>

namespace engine {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    /// When the next frame should start, for a frame of `period` seconds;
    /// `now` or earlier means at once. `presentWaits`: the present already
    /// waited for the display (vsync), so only a frame that came in well under
    /// half a period is held back (a driver that ignores vsync).
    Clock::time_point WakeTime(Clock::time_point now, double period, bool presentWaits) const;
    /// Starts the frame at `now`: its game time in seconds. On schedule (within
    /// half a period of its due time) that is exactly `period`; after a stall
    /// it is the real time since the last frame and the schedule starts again.
    double Advance(Clock::time_point now, double period);
    /// Every frame exactly one period of game time, also after a stall (the
    /// schedule still starts again): a scripted run then reaches the same game
    /// state at the same frame whatever the machine's speed.
    void SetFixedStep(bool on) { m_FixedStep = on; }

  private:
    static Clock::duration Span(double seconds);

    Clock::time_point m_Due{};  ///< when the last frame was due
    bool m_Started = false;
    bool m_FixedStep = false;
};

}  // namespace engine
