/*
 * Checks where the song's progress bar draws its star markers.
 */
#include <gtest/gtest.h>

#include "screens/Playing/PlayingPanel.h"

namespace DemoLogic {
namespace {

TEST(PlayingPanelTest, StarMarkersRunSixteenRecordsAheadAndStopAtTheBarsEnd) {
    // With 100 records, index 20 gives (20 + 16 + 1) / 100 * 480 = 177.6.
    const struct {
        int index, records;
        float x;
    } kCases[] = {
        {20, 100, 177.6f}, {50, 100, 321.6f}, {90, 100, 480.0f}, {0, 1, 480.0f}, {0, 0, 0.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(PlayingPanel::StarMarkerX(c.index, c.records), c.x, 1e-3);
    }
}

}  // namespace
}  // namespace DemoLogic
