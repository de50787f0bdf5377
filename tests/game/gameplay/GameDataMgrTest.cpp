/*
 * Runs GameDataMgr through its public calls and compares hearts, score, chart, note cursor, fall
 * speed and ready count with worked values. Every test starts from loaded catalogues and a new
 * player, and applies a remote configuration where hearts or groups matter. Published scores
 * collect in the fixture through the score event. The manager and the player data are singletons
 * that share state, so the order of calls inside a test matters.
 */
#include "gameplay/GameDataMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/data/DataFixture.h"

namespace DemoLogic::testing {
namespace {

class GameDataMgrTest : public DataFixture {
  protected:
    void SetUp() override {
        DataFixture::SetUp();
        NewPlayer();
    }

    /// The catalogues loaded and a new player, in the current world.
    void NewPlayer() {
        LoadCatalogues();
        Player()->OnInit("");
        EventManager::OnChangeScoreNum.AddEventHandler(
            engine::Action<int32_t>([this](int32_t score) { scores.push_back(score); }));
    }

    static GameDataMgr* Game() { return GameDataMgr::Instance(); }

    /// A returning player of group `userType`, or a new one for "".
    static void ApplyConfig(const std::string& userType, const std::string& json) {
        // The group goes in first, because OnInitRemoteConfig() uses it to choose between the text
        // and the fixed values of a returning player.
        PlayerDataMgr::Instance()->OnChangeUserType(userType);
        GameDataMgr::Instance()->OnInitRemoteConfig(json);
    }

    std::vector<int32_t> scores;
};

TEST_F(GameDataMgrTest, RemoteConfigRulesForNewAndReturningPlayers) {
    // Text that cannot be read as an object gives 1 heart, group A and level type 4. A readable
    // object is taken field by field, with an absent number read as 0 and an absent group left
    // empty. A player who already has a group ignores the text and gets 1 heart for A, 3 for
    // anything else. The last row cuts 1,048,576 letters to 256 and still takes its default_life
    // of 3.
    const struct {
        const char* name;
        std::string userType;
        std::string json;
        int32_t hearts;
        std::string abTest;
        int32_t nextLevelType;
    } kCases[] = {
        {"first start, empty text", "", "", 1, "A", 4},
        {"first start, built-in default", "", RemoteConfig::kFallbackText, 1, "A", 0},
        {"first start, remote answer", "",
         R"({"ab_test":"B","next_level_type":2,"default_life":3})", 3, "B", 2},
        {"first start, no default_life", "", R"({"ab_test":"C"})", 0, "C", 0},
        {"first start, no ab_test", "", R"({"default_life":2})", 2, "", 0},
        {"first start, not JSON", "", "{ab_test:", 1, "A", 4},
        {"first start, not an object", "", "[1]", 1, "A", 4},
        {"returning A ignores the text", "A", R"({"ab_test":"B","default_life":5})", 1, "A", 0},
        {"returning B ignores the text", "B", "", 3, "B", 0},
        {"any group but exactly A", "a", RemoteConfig::kFallbackText, 3, "a", 0},
        {"a group of megabytes is cut before it is saved", "",
         R"({"ab_test":")" + std::string(1 << 20, 'B') + R"(","default_life":3})", 3,
         std::string(256, 'B'), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A restart and a new player for each row, so none leans on hearts or a group left by the
        // one before.
        Restart();
        NewPlayer();
        ApplyConfig(c.userType, c.json);
        ASSERT_NE(Game()->CurRemoteConfig(), nullptr);
        EXPECT_EQ(Game()->Heart(), c.hearts);
        EXPECT_EQ(Game()->CurRemoteConfig()->ab_test, c.abTest);
        EXPECT_EQ(Game()->CurRemoteConfig()->next_level_type, c.nextLevelType);
        EXPECT_EQ(Game()->CurRemoteConfig()->default_life, c.hearts);
        EXPECT_EQ(Player()->UserType(), c.abTest);
    }
}

TEST_F(GameDataMgrTest, GroupWithoutAbTestGetsTheFallbackNextLaunch) {
    ApplyConfig("", R"({"default_life":2})");
    EXPECT_EQ(Player()->UserType(), "");
    // The first text saved no group, so the player still counts as new and this second text is
    // applied: hearts go from 2 to 1 and the group becomes A.
    Game()->OnInitRemoteConfig(RemoteConfig::kFallbackText);
    EXPECT_EQ(Player()->UserType(), "A");
    EXPECT_EQ(Game()->Heart(), 1);
}

TEST_F(GameDataMgrTest, InitRefillsHeartsOnlyWhenNoneAreLeft) {
    const struct {
        int32_t left;
        int32_t expected;
    } kCases[] = {{2, 2}, {1, 1}, {0, 3}, {-1, 3}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.left);
        // Group B puts the count back to 3 for every row, so the loop below can step down to each
        // value, even to -1.
        ApplyConfig("B", "");
        Game()->AddScore(12.5f);
        Game()->SetMusicStarLevel(2);
        Game()->CurMusicBarIndex = 40;
        while (Game()->Heart() > c.left)
            Game()->RemoveHeart();
        // Drops the 12 published for 12.5 above, so the 0 from Init() is the one entry left to
        // compare.
        scores.clear();

        Game()->Init();
        EXPECT_EQ(Game()->Heart(), c.expected);
        EXPECT_EQ(Game()->GameScoreNum(), 0.0f);
        EXPECT_EQ(scores, std::vector<int32_t>{0});
        EXPECT_EQ(Game()->MusicStarLevel(), 0);
        // The cursor moves forward before a note is read, so -1 makes record 0 the next one.
        EXPECT_EQ(Game()->CurMusicBarIndex, -1);
    }
}

TEST_F(GameDataMgrTest, HeartOperations) {
    ApplyConfig("A", "");
    Game()->RemoveHeart();
    Game()->RemoveHeart();
    EXPECT_EQ(Game()->Heart(), -1);  // no lower bound
    Game()->ResetHeart();
    EXPECT_EQ(Game()->Heart(), 1);
    Game()->AddTwoHeart();
    Game()->AddTwoHeart();
    EXPECT_EQ(Game()->Heart(), 3);  // default_life + 2, not added to what is left
}

TEST_F(GameDataMgrTest, HeartsBeforeAnyConfigurationUseOneHeart) {
    EXPECT_EQ(Game()->Heart(), 1);
    Game()->RemoveHeart();
    Game()->Init();
    EXPECT_EQ(Game()->Heart(), 1);
    ApplyConfig("", R"({"ab_test":"B","default_life":2147483647})");
    // Adding 2 to 2147483647 would overflow, so the sum has to stop at INT_MAX.
    Game()->AddTwoHeart();
    EXPECT_EQ(Game()->Heart(), INT_MAX);
}

TEST_F(GameDataMgrTest, PublishedScoreIsTruncated) {
    // The rows build on one running score and depend on their order: 7.9 gives 7, 7.95 still gives
    // 7, and 0.25 more makes 8.2 and so 8. The last two leave the range of int32_t, where the
    // published value stays at INT_MAX and the stored score stays finite.
    const struct {
        float add;
        int32_t published;
    } kCases[] = {
        {7.9f, 7},
        {0.05f, 7},
        {1.0f / 120.0f * 30.0f, 8},
        {4.0e9f, INT_MAX},
        {std::numeric_limits<float>::infinity(), INT_MAX},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.add);
        scores.clear();
        Game()->AddScore(c.add);
        EXPECT_EQ(scores, std::vector<int32_t>{c.published});
        EXPECT_TRUE(std::isfinite(Game()->GameScoreNum()));
    }
    Game()->SetGameScoreNum(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Game()->GameScoreNum(), 0.0f);
    EXPECT_EQ(scores.back(), 0);
}

TEST_F(GameDataMgrTest, ChartRecordsWithUnusableTimesAreDroppedAndTheRestSorted) {
    // Stable: records starting together keep their order.
    Game()->SetCurMusicBarList(
        R"([{"id":1,"t":0,"s":900,"e":900,"l":1},{"id":2,"t":1,"s":100,"e":50,"l":2},)"
        R"({"id":3,"t":0,"s":-5,"e":-5,"l":3},{"id":4,"t":0,"s":400,"e":400,"l":4},)"
        R"({"id":5,"t":3,"s":2147483647,"e":2147483647,"l":4},)"
        R"({"id":6,"t":1,"s":0,"e":86400001,"l":1},{"id":7,"t":0,"s":400,"e":400,"l":1},)"
        R"({"id":8,"t":1,"s":86400000,"e":86400000,"l":2}])");
    ASSERT_NE(Game()->CurPlayMusicBars(), nullptr);
    std::vector<int32_t> ids;
    for (const auto& bar : *Game()->CurPlayMusicBars())
        ids.push_back(bar.id);
    // A day is 86,400,000 ms, so record 8 at exactly that time stays while record 6, ending 1 ms
    // later, goes. Records 4 and 7 both start at 400 and come before record 1 at 900.
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 7, 1, 8}));
    const struct {
        int id;
        const char* why;
    } kDropped[] = {{2, "an end before its start"},
                    {3, "a negative time"},
                    {5, "a time beyond a day"},
                    {6, "a time beyond a day"}};
    for (const auto& d : kDropped)
        EXPECT_TRUE(Logged("chart record id " + std::to_string(d.id))) << d.why;
    for (const auto& d : kDropped)
        EXPECT_TRUE(Logged(d.why));

    // Nothing left: a bad chart, no run starts from it.
    Game()->SetCurMusicBarList(R"([{"id":1,"t":0,"s":-1,"e":-1,"l":1}])");
    // An empty list, unlike null, means that the text could be read but held nothing to play.
    ASSERT_NE(Game()->CurPlayMusicBars(), nullptr);
    EXPECT_TRUE(Game()->CurPlayMusicBars()->empty());
    EXPECT_TRUE(Logged("the chart has no usable records"));
}

TEST_F(GameDataMgrTest, ChartTextLoadsSortedByStartOrBecomesNull) {
    Game()->SetCurMusicBarList(
        R"([{"id":2,"t":0,"s":900,"e":900,"l":3},{"id":1,"t":1,"s":100,"e":700,"l":1}])");
    ASSERT_NE(Game()->CurPlayMusicBars(), nullptr);
    ASSERT_EQ(Game()->CurPlayMusicBars()->size(), 2u);
    EXPECT_EQ((*Game()->CurPlayMusicBars())[0].id, 1);
    EXPECT_EQ((*Game()->CurPlayMusicBars())[0].e, 700);
    EXPECT_EQ((*Game()->CurPlayMusicBars())[1].id, 2);

    for (const char* text : {"", "not json", R"({"id":1})", "[{\"id\":1,"}) {
        SCOPED_TRACE(text);
        // A readable chart is loaded first, so the null below has to come from the failing text
        // replacing it.
        Game()->SetCurMusicBarList(R"([{"id":1}])");
        console.clear();
        Game()->SetCurMusicBarList(text);
        EXPECT_EQ(Game()->CurPlayMusicBars(), nullptr);
        EXPECT_TRUE(Printed("关卡乐谱获取失败"));
    }
    Game()->SetCurMusicBarList("[]");
    ASSERT_NE(Game()->CurPlayMusicBars(), nullptr);
    EXPECT_TRUE(Game()->CurPlayMusicBars()->empty());
}

TEST_F(GameDataMgrTest, CursorHandsOutTheTrackAndKeepsCountingPastItsEnd) {
    const std::vector<MusicBar> track = [] {
        std::vector<MusicBar> bars(3);
        for (int i = 0; i < 3; ++i)
            bars[static_cast<size_t>(i)].id = 10 + i;
        return bars;
    }();
    std::vector<int32_t> created;
    EventManager::OnCreateNoteObj.AddEventHandler(
        engine::Action<MusicBar>([&](MusicBar bar) { created.push_back(bar.id); }));
    Game()->Init();
    // Six calls on three records take the cursor from 0 to 5; from 3 on, no note event is sent.
    for (int i = 0; i < 6; ++i)
        Game()->OnCreateNote(track);
    EXPECT_EQ(created, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(Game()->CurMusicBarIndex, 5);
}

TEST_F(GameDataMgrTest, FallSpeedFollowsTheBeat) {
    EXPECT_EQ(Game()->EntityMoveSpeed(), 0.0f);
    MusicData song;
    // The speeds fit 15 times the length of a beat: 0.5 s at 120 bpm gives 7.5, and 1 s at 60 bpm
    // gives 15. A tempo of 0 yields 0 instead of a division by zero.
    for (const auto& [bpm, speed] :
         {std::pair{120.0f, 7.5f}, std::pair{60.0f, 15.0f}, std::pair{0.0f, 0.0f}}) {
        SCOPED_TRACE(bpm);
        song.bpm = bpm;
        Game()->OnChangeCurPlayMusicData(song);
        EXPECT_FLOAT_EQ(Game()->EntityMoveSpeed(), speed);
    }
    song.bpm = 120.0f;
    Game()->OnChangeCurPlayMusicData(song);
    Game()->OnChangeOffsetSpeed(30.0f);
    EXPECT_FLOAT_EQ(Game()->EntityMoveSpeed(), 15.0f);
}

TEST_F(GameDataMgrTest, ReadyNumCountsDownAndResets) {
    Game()->OnChangeReadyNum();
    Game()->OnChangeReadyNum();
    EXPECT_EQ(Game()->ReadyNum(), 1);
    Game()->OnResetReadyNum();
    EXPECT_EQ(Game()->ReadyNum(), 3);
}

}  // namespace
}  // namespace DemoLogic::testing
