// Taps against the beat: which beat a tap belongs to, and which taps count.

#include <gtest/gtest.h>

#include <vector>

#include "screens/Calibration/CalibrationPanel.h"

namespace DemoLogic {
namespace {

TEST(CalibrationTaps, TheMedianOfTheLastTwelveTapsAgainstTheNearestBeat) {
    struct Case {
        const char* name;
        std::vector<double> taps;  ///< seconds of the beat clock
        int ms;
    };
    auto steady = [](double first, double delta, int n) {
        std::vector<double> t;
        for (int i = 0; i < n; ++i)
            t.push_back(first + 0.5 * i + delta);
        return t;
    };
    std::vector<double> wildStart = {0.2, 0.7, 1.3, 1.4};  // finding the beat
    for (double t : steady(2.0, -0.020, 12))
        wildStart.push_back(t);
    std::vector<double> oneOff = steady(0.5, 0.030, 16);
    oneOff[10] += 0.2;  // one stray tap does not move the median
    const Case cases[] = {
        {"late", steady(0.5, 0.040, 16), 40},
        {"early taps count against the beat after them", steady(1.0, -0.035, 16), -35},
        {"the first four are left out", wildStart, -20},
        {"one stray tap", oneOff, 30},
        {"across the loop's wrap", {1.54, 1.04, 0.04, 0.54, 1.54, 0.04, 1.04, 0.54, 1.54, 0.04, 1.04,
                                    0.54, 1.54, 0.04, 1.04, 0.54}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationTaps taps(0.5);
        for (double t : c.taps)
            taps.Tap(t);
        EXPECT_TRUE(taps.Done());
        EXPECT_EQ(taps.OffsetMs(), c.ms);
        EXPECT_FALSE(taps.Tap(0.1)) << "a 17th tap is ignored";
    }
}

}  // namespace
}  // namespace DemoLogic
