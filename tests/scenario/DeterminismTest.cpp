// The same autoplayed song gives the same result whatever the frame rate, and
// the same run twice writes the same trace.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScriptedFixture.h"

namespace scripted {
namespace {

json Note(int id, int t, int s, int e, int l) {
    return {{"id", id}, {"t", t}, {"s", s}, {"e", e}, {"l", l}};
}

// Every kind a song holds, on every lane, some close together.
const json kMixedSong = json::array({
    Note(1, 0, 800, 800, 1),
    Note(2, 0, 1000, 1000, 4),
    Note(3, 2, 1250, 1250, 2),
    Note(4, 3, 1500, 1500, 3),
    Note(5, 0, 1700, 1700, 1),
    Note(6, 0, 1700, 1700, 4),
    Note(7, 1, 2000, 2600, 2),
    Note(8, 0, 2300, 2300, 4),
    Note(9, 2, 2900, 2900, 3),
    Note(10, 0, 3100, 3100, 1),
    Note(11, 3, 3300, 3300, 4),
    Note(12, 1, 3500, 4100, 3),
    Note(13, 0, 4300, 4300, 2),
});

const json kPlayOnce = json::parse(R"([
    {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"gesture": "start"},
    {"waitPanel": "PlayingPanel"}, {"waitPanel": "SettlementPanel"}, {"wait": 1},
    {"quit": true}])");

struct Outcome {
    int score = -1;
    int stars = -1;
    bool completed = false;          ///< the song ended with every food caught
    std::vector<json> catches;       ///< the OnTouchNote arguments, in order
    std::vector<double> catchTimes;  ///< seconds after the song's start
};

class DeterminismTest : public ScriptedRun {
  protected:
    void SetUp() override {
        ScriptedRun::SetUp();
        today = "2027-01-05";
        WriteContent({{1, kMixedSong}});
        ReturningPlayer(1);
        m_Save = Save();
    }

    /// One run from the same save at `fps`.
    Outcome Run(float fps) {
        std::ofstream(SavePath()) << m_Save.dump();
        Outcome out;
        if (Play(kPlayOnce, {.autoplay = true, .fps = fps}) != 0) {
            ADD_FAILURE() << "the run failed at " << fps << " fps";
            return out;
        }
        const auto end = Events("OnGameEnd");
        if (end.size() != 1u) {
            ADD_FAILURE() << "no single end of the song at " << fps << " fps";
            return out;
        }
        out.completed = end[0]["args"][0].get<bool>() && Events("OnNoteDrop").empty();
        // Start-up and the waits of the script end on frame boundaries: the
        // song's own time starts at its start.
        const double start = Time(Events("OnGameStart").at(0));
        for (const auto& e : Events("OnTouchNote")) {
            if (Time(e) > Time(end[0]))
                break;
            out.catches.push_back(e["args"]);
            out.catchTimes.push_back(Time(e) - start);
        }
        const auto settled = Analytics("Show_Settlement");
        if (!settled.empty())
            out.stars = settled[0]["params"].value("star", -1);
        out.score = Record(Save(), 1).value("musicMaxScoreNum", -1);
        return out;
    }

  private:
    json m_Save;
};

TEST_F(DeterminismTest, TheFrameRateChangesNeitherScoreNorStarsNorCatches) {
    const Outcome at60 = Run(60);
    ASSERT_TRUE(at60.completed);
    // Long foods are caught segment by segment.
    ASSERT_GT(at60.catches.size(), kMixedSong.size());
    ASSERT_GT(at60.score, 0);
    for (const float fps : {30.0f, 144.0f}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const Outcome other = Run(fps);
        EXPECT_EQ(other.completed, at60.completed);
        EXPECT_EQ(other.score, at60.score);
        EXPECT_EQ(other.stars, at60.stars);
        EXPECT_EQ(other.catches, at60.catches);
        ASSERT_EQ(other.catchTimes.size(), at60.catchTimes.size());
        // A food appears on a frame and is caught on a frame: each run is late
        // by at most two of its frames, so the two never part by more than two
        // frames of the slower rate, however long the song.
        const double slack = 2.0 / std::min(fps, 60.0f) + 1e-3;
        for (size_t i = 0; i < at60.catchTimes.size(); ++i)
            EXPECT_LE(std::abs(other.catchTimes[i] - at60.catchTimes[i]), slack) << "catch " << i;
    }
}

TEST_F(DeterminismTest, TheSameRunTwiceWritesTheSameTrace) {
    Run(60);
    const auto first = rawTrace;
    ASSERT_FALSE(first.empty());
    Run(60);
    EXPECT_EQ(rawTrace, first);
}

}  // namespace
}  // namespace scripted
