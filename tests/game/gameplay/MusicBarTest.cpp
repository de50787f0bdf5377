/*
 * Checks the chart record in two parts: the table that turns a lane number into a position, the
 * cats concerned and a combo slot, and the parser that turns JSON text into records. The parser
 * forgives bad elements inside an array but refuses text that is no array at all.
 */
#include "gameplay/MusicBar.h"

#include <gtest/gtest.h>

#include <string>

namespace DemoLogic {
namespace {

using Dir = GlobalEnum::ActorDir;

TEST(MusicBarTest, LaneTable) {
    const struct {
        int32_t lane;
        float x;
        Dir catcher;
        Dir eater;
        int32_t comboSlot;
    } kCases[] = {
        {1, -3.52f, Dir::Left, Dir::Left, 0},  {2, -1.6f, Dir::Left, Dir::Left, 1},
        {3, 1.6f, Dir::Right, Dir::Right, 2},  {4, 3.52f, Dir::Right, Dir::Right, 3},
        {-1, -2.56f, Dir::Left, Dir::Left, 4}, {-2, 2.56f, Dir::Right, Dir::Right, 5},
        {0, 0.0f, Dir::Right, Dir::Left, 0},   {5, 0.0f, Dir::Right, Dir::Left, 0},
        {-3, 0.0f, Dir::Right, Dir::Left, 0},  {INT32_MIN, 0.0f, Dir::Right, Dir::Left, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.lane);
        MusicBar bar;
        bar.l = c.lane;
        EXPECT_FLOAT_EQ(bar.Lane().x, c.x);
        EXPECT_EQ(bar.Lane().catcher, c.catcher);
        EXPECT_EQ(bar.Lane().eater, c.eater);
        EXPECT_EQ(bar.Lane().comboSlot, c.comboSlot);
    }
}

TEST(MusicBarTest, ChartKeepsArrayOrderAndReadsMissingMembersAsZero) {
    int skipped = 0;
    const auto chart = MusicBar::ParseChart(
        "\xEF\xBB\xBF"
        R"([{"id":7,"t":1,"s":2000,"e":2600,"l":4,"x":1},{"id":3,"s":500},5,{"id":"9","t":2.5}])",
        nullptr, &skipped);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->size(), 3u);
    MusicBar first;
    first.id = 7;
    first.t = 1;
    first.s = 2000;
    first.e = 2600;
    first.l = 4;
    EXPECT_EQ((*chart)[0], first);
    EXPECT_EQ((*chart)[1].id, 3);
    EXPECT_EQ((*chart)[1].e, 0);
    EXPECT_EQ((*chart)[2], MusicBar{});
    EXPECT_EQ(skipped, 1);
}

TEST(MusicBarTest, ChartThatIsNotAnArrayIsRefused) {
    // null and the quoted "[]" are valid JSON, yet not arrays, so they are refused like broken
    // text and also leave an error message.
    for (const char* text : {"", "{\"id\":1}", "[{]", "null", "\"[]\""}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(MusicBar::ParseChart(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace DemoLogic
