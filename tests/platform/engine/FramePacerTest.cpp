#include <gtest/gtest.h>

#include <chrono>

#include "engine/FramePacer.h"

namespace {

using engine::FramePacer;

constexpr double kPeriod = 1.0 / 60;

class FramePacerTest : public ::testing::Test {
  protected:
    FramePacer::Clock::time_point At(double ms) const {
        return m_Start + std::chrono::duration_cast<FramePacer::Clock::duration>(
                             std::chrono::duration<double, std::milli>(ms));
    }
    double Ms(FramePacer::Clock::time_point t) const {
        return std::chrono::duration<double, std::milli>(t - m_Start).count();
    }
    FramePacer pacer;

  private:
    FramePacer::Clock::time_point m_Start = FramePacer::Clock::now();
};

// Woken a little late every time, the frames still keep to start + k periods
// and each is one period of game time, so a second holds 60 of them.
TEST_F(FramePacerTest, LateWakesKeepTheAverageOnTheSchedule) {
    EXPECT_DOUBLE_EQ(pacer.Advance(At(0), kPeriod), kPeriod);
    double game = 0;
    double now = 0;
    for (int k = 1; k <= 60; ++k) {
        const double wake = Ms(pacer.WakeTime(At(now + 3), kPeriod, false));  // 3 ms of work
        EXPECT_NEAR(wake, k * 1000 * kPeriod, 1e-3) << k;
        now = wake + 0.4;  // the sleep overshoots
        game += pacer.Advance(At(now), kPeriod);
    }
    EXPECT_NEAR(game, 1.0, 1e-9);
}

TEST_F(FramePacerTest, AStallIsRealTimeAndRestartsTheSchedule) {
    pacer.Advance(At(0), kPeriod);
    EXPECT_NEAR(pacer.Advance(At(100), kPeriod), 0.1, 1e-6);
    EXPECT_NEAR(Ms(pacer.WakeTime(At(101), kPeriod, false)), 100 + 1000 * kPeriod, 1e-3);
}

// A scripted walk must reach the same moment at the same frame however long
// loading stalled a frame, so with a fixed step neither a stall nor an early
// frame changes the game time; the schedule still starts again after a stall.
TEST_F(FramePacerTest, AFixedStepIsOnePeriodAfterAStallOrAnEarlyFrame) {
    pacer.SetFixedStep(true);
    pacer.Advance(At(0), kPeriod);
    EXPECT_DOUBLE_EQ(pacer.Advance(At(250), kPeriod), kPeriod);
    EXPECT_NEAR(Ms(pacer.WakeTime(At(251), kPeriod, false)), 250 + 1000 * kPeriod, 1e-3);
    EXPECT_DOUBLE_EQ(pacer.Advance(At(252), kPeriod), kPeriod);
}

TEST_F(FramePacerTest, WithVsyncOnlyAFrameFarTooEarlyIsHeldBack) {
    pacer.Advance(At(0), kPeriod);
    // The present waited for the display: go on at once, one period of game time.
    EXPECT_EQ(pacer.WakeTime(At(16), kPeriod, true), At(16));
    // A driver that ignores vsync came back after 2 ms: paced as without it.
    EXPECT_NEAR(Ms(pacer.WakeTime(At(2), kPeriod, true)), 1000 * kPeriod, 1e-3);
    EXPECT_DOUBLE_EQ(pacer.Advance(At(16.9), kPeriod), kPeriod);
}

}  // namespace
