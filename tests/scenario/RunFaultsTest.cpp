/*
 * Plays whole runs on awkward charts and checks how the game copes: charts that cannot start,
 * records that must be dropped, more stars than images, and loads that arrive too late. Each test
 * starts the game with its own songs, opens one with Play() and advances time until an event or
 * state appears. Recorded broadcasts, the log, the panel and the saved record then show the
 * outcome.
 */
#include <algorithm>

#include "RunFixture.h"
#include "gameplay/EntityCtrl.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"

namespace runtest {
namespace {

using DemoLogic::GameDataMgr;
using DemoLogic::PlayingPanel;
using DemoLogic::UIManager;

TEST_F(RunScenario, AChartThatCannotBePlayedNeverStartsTheRun) {
    const struct {
        const char* what;
        Song song;
    } kCases[] = {
        {"missing", {2, std::nullopt}},
        {"empty", {3, std::string("[]")}},
        {"unreadable", {4, std::string("[{\"id\": 1, \"t\": 0,")}},
        {"only reserved ids", {5, ChartText({Bar(100000, 0, 1000, 1)})}},
    };
    std::vector<Song> songs;
    for (const auto& c : kCases)
        songs.push_back(c.song);
    Start(songs, true);
    // The cases run one after another in a single session, each with its own song id. Since no
    // case may begin a game, the count of begin events has to stay 0 throughout.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        PlayingPanel* panel = Play(c.song.id);
        ASSERT_TRUE(panel);
        Seconds(3);
        EXPECT_EQ(Count("OnBeginGame"), 0);
        // Either outcome is accepted here: the panel has no root yet, or it has one that is
        // hidden.
        EXPECT_FALSE(panel->PanelRoot() && Shown(panel->PanelRoot()));
        EXPECT_TRUE(UIManager::Instance()->GetPanel<DemoLogic::NetworkErrorPanel>());
        EXPECT_TRUE(UIManager::Instance()->GetPanel<DemoLogic::UiMainPanel>());
        EXPECT_FALSE(root->GameBegin);
    }
}

TEST_F(RunScenario, RecordsThatCannotBeNotesArePassedOverAndTheRunStillEnds) {
    // Unsorted, a repeated id, a reserved id, an unknown kind, and a long food
    // that ends last: the end marker comes only after all of it.
    const std::vector<MusicBar> chart = {Bar(1, 1, 1000, 1, 6000), Bar(2, 0, 2000, 3),
                                         Bar(2, 0, 2500, 4),       Bar(20003, 0, 2600, 3),
                                         Bar(3, 9, 2700, 4),       Bar(4, 0, 1500, 4)};
    Start({{1, ChartText(chart)}}, true);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    // Six records go in and four remain, as the second id 2 and the reserved 20003 are dropped.
    // The record of unknown kind 9 keeps its place in the chart.
    ASSERT_EQ(GameDataMgr::Instance()->CurPlayMusicBars()->size(), 4u);
    EXPECT_TRUE(Logged("chart record id 2 repeats an earlier record's"));
    EXPECT_TRUE(Logged("chart record id 20003 is one the spawner keeps for itself"));
    const auto& track = root->EntityCtrl->CurBars;
    const auto rain = std::find_if(track.begin(), track.end(), [](const MusicBar& b) {
        return b.id == DemoLogic::EntityCtrl::kStartCoinId;
    });
    ASSERT_NE(rain, track.end());
    // The closing coins are timed from 6000, where the long food ends, and not from 2700, the
    // latest start in the chart. They begin at 7600 and the track's last record is at 14400.
    EXPECT_EQ(rain->s, 6000 + 1600);
    EXPECT_EQ(track.back().s, 6000 + 8400);
    ASSERT_TRUE(Until([&] { return Count("OnGameEnd") > 0; }, 20));
    EXPECT_EQ(Last("OnGameEnd")->args, nlohmann::json::array({true}));
    EXPECT_EQ(Count("OnNoteDrop"), 0);
    EXPECT_EQ(Count("OnGetCoin"), 30);
}

TEST_F(RunScenario, AFourthStarScoresButLightsNoFourthImage) {
    // Stars 17 records apart, so the three-star pool never runs dry.
    std::vector<MusicBar> chart;
    // Indices 0, 17, 34 and 51 become stars, which makes four among the 52 records. Starts are 120
    // apart, so the last one is at 1000 + 51 * 120 = 7120.
    for (int i = 0; i < 52; ++i)
        chart.push_back(Bar(i + 1, i % 17 == 0 ? 3 : 0, 1000 + 120 * i, i % 2 ? 1 : 4));
    Start({{1, ChartText(chart)}}, true);
    // Begins at -1 so that a callback that never ran can be told from one that found no star lit.
    int lit = -1;
    PlayingPanel* panel = nullptr;
    // The images are counted while the end event is being broadcast, before later steps can change
    // the panel. The handler is set before Play() and therefore has to cope with a panel that is
    // still null.
    onBroadcast = [&](const std::string& name) {
        if (name != "OnGameEnd" || !panel)
            return;
        lit = 0;
        for (auto* star : panel->Widgets()->StarImageList)
            lit += star->gameObject()->activeInHierarchy();
    };
    panel = Play(1);
    ASSERT_TRUE(Until([&] { return Count("OnGameEnd") > 0; }, 30));
    EXPECT_EQ(Count("OnTouchStarEntity"), 4);
    EXPECT_EQ(lit, 3);
    // The panel and the current result count all four stars, while the saved record stops at 3,
    // the number of images.
    EXPECT_EQ(panel->LightedStarNum(), 4);
    EXPECT_EQ(GameDataMgr::Instance()->MusicStarLevel(), 4);
    EXPECT_EQ(Record(1)->musicStarLevel, 3);
}

TEST_F(RunScenario, EachRunStartsFromAZeroScore) {
    const std::vector<MusicBar> chart = {Bar(1, 0, 1000, 1), Bar(2, 0, 1500, 4)};
    // The only note starts at 30000, long after the load finishes, so nothing can score before the
    // zero is checked.
    const std::vector<MusicBar> farOff = {Bar(1, 0, 30000, 1)};
    Start({{1, ChartText(chart)}, {2, ChartText(farOff)}}, true);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return Count("OnGameEnd") > 0; }, 20));
    EXPECT_GT(panel->Score(), 0);
    Frames(5);
    // The returned pointer is not needed, because the same panel object serves both runs. That is
    // also why an old score could carry over.
    Play(2);
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    EXPECT_EQ(panel->Score(), 0);
    EXPECT_EQ(panel->Widgets()->Text_ScoreNum->text, "0");
    // Ended at once: nothing scored, so the song keeps a best score of 0.
    DemoLogic::EventManager::OnGameEnd.BroadCastEvent(false);
    EXPECT_EQ(Record(2)->musicMaxScoreNum, 0);
}

TEST_F(RunScenario, PauseStaysHiddenUntilTheSongIsInAndALateLoadIsIgnored) {
    Start({{1, ChartText({Bar(1, 0, 30000, 1)})}}, false, true, 0.5);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return panel->Widgets() != nullptr; }, 1));
    EXPECT_FALSE(Shown(panel->Widgets()->PauseBtn));
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    EXPECT_TRUE(Shown(panel->Widgets()->PauseBtn));

    // Closed while the next song's chart is on its way.
    DemoLogic::EventManager::OnGameEnd.BroadCastEvent(false);
    // The first run has already been counted, so the later check compares with this number instead
    // of 0.
    const int begun = Count("OnBeginGame");
    Play(1);
    // Two frames let the request get under way without giving the chart time to arrive. The three
    // seconds after the close then let it come in, and it must not start a game or show the panel.
    Frames(2);
    panel->Close();
    Seconds(3);
    EXPECT_EQ(Count("OnBeginGame"), begun);
    EXPECT_FALSE(Shown(panel->PanelRoot()));
    EXPECT_FALSE(root->GameBegin);
}

}  // namespace
}  // namespace runtest
