/*
 * Plays whole runs on the loaded scene and compares the order of events, the frames they fall on
 * and what is left afterwards. Handlers turn events into lines of one trace and note the clock at
 * the end and the frame of a stop or a drop. Each test sets its chart, calls Begin() and steps
 * frames until the awaited value is no longer -1. Those loops have a frame limit, so a run that
 * never gets there fails its checks instead of hanging.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlayFieldFixture.h"

namespace DemoLogic {
namespace {

class PlayFieldRunTest : public PlayFieldTest {
  protected:
    void Record() {
        EventManager::OnTouchNote.AddEventHandler(engine::Action<int32_t, GlobalEnum::NoteType>(
            [this](int32_t lane, GlobalEnum::NoteType t) {
                trace.push_back("touch " + std::to_string(lane) + " " + GlobalEnum::Name(t));
            }));
        EventManager::OnUpdateProgress.AddEventHandler(engine::Action<int32_t>(
            [this](int32_t p) { trace.push_back("progress " + std::to_string(p)); }));
        EventManager::OnGetCoin.AddEventHandler(
            engine::Action<>([this] { trace.push_back("coin"); }));
        EventManager::ShowCoinNote.AddEventHandler(
            engine::Action<>([this] { trace.push_back("coin rain"); }));
        EventManager::OnGameEnd.AddEventHandler(engine::Action<bool>([this](bool done) {
            trace.push_back(done ? "end completed" : "end failed");
            endAt = root->MusicTimer;
        }));
        EventManager::OnStopAllNote.AddEventHandler(engine::Action<>([this] {
            trace.push_back("stop all");
            stopFrame = engine::Time::FrameCount();
        }));
        EventManager::OnNoteDrop.AddEventHandler(engine::Action<>([this] {
            trace.push_back("drop");
            dropFrame = engine::Time::FrameCount();
        }));
    }
    void Begin() {
        // Recording starts before the begin event, so whatever that broadcast sets off is already
        // in the trace.
        Record();
        EventManager::OnBeginGame.BroadCastEvent();
    }

    std::vector<std::string> trace;
    double endAt = -1;
    int stopFrame = -1;
    int dropFrame = -1;
};

TEST_F(PlayFieldRunTest, AutoCatchPlaysASmallChartToItsCompletedEnd) {
    root->isDebug = true;
    UseSegmentLength(100);  // 500 ms of long food: five segments of 100/120 points
    SetChart({Bar(1, 0, 1000, 1), Bar(2, 2, 1500, 3), Bar(3, 3, 2000, 2), Bar(4, 1, 2500, 4, 3000),
              Bar(5, 0, 3500, 4)});
    Begin();
    for (int i = 0; i < 15 * 60 && endAt < 0; ++i)
        Frames(1);

    std::vector<std::string> expected = {"touch 1 Normal", "progress 18",  "touch 3 Stress",
                                         "progress 19",    "touch 2 Star", "progress 20",
                                         "touch 4 Long",   "progress 21"};
    // Progress moved once, with the first segment of the long food; the other four segments send
    // touches alone.
    for (int i = 0; i < 4; ++i)
        expected.push_back("touch 4 Long");
    expected.insert(expected.end(), {"touch 4 Normal", "progress 22", "coin rain"});
    for (int i = 0; i < 30; ++i)
        expected.push_back("coin");
    expected.push_back("end completed");
    EXPECT_EQ(trace, expected);
    // Four single notes give 4, thirty coins give 150 and five segments of 0.8333 give 4.1667,
    // which makes about 158.17.
    EXPECT_NEAR(GameDataMgr::Instance()->GameScoreNum(), 4 * 1 + 30 * 5 + 5 * (100.0f / 120), 1e-3);
    // The end marker stands at the last coin row + 200 ms = 3500 + 8400 ms.
    EXPECT_NEAR(endAt, 11.9, kFrame + 1e-4);
    EXPECT_FALSE(root->GameBegin);
    EXPECT_TRUE(GameDataMgr::Instance()->Id2BaseEntityDictionary.empty());
    EXPECT_FALSE(GameDataMgr::Instance()->CurEndEntity);
    EXPECT_FALSE(GameDataMgr::Instance()->CurStartCoinEntity);
}

// Notes every 40 ms, far more than the window of 16 covers in one fall: each
// note must still enter at the top of the field, not part-way down or late.
TEST_F(PlayFieldRunTest, DenseChartGivesEveryNoteItsWholeFall) {
    root->isDebug = true;
    std::vector<MusicBar> chart;
    // The notes are due from 2000 to 7960 ms and go round lanes 1 to 4.
    for (int i = 0; i < 150; ++i)
        chart.push_back(Bar(i + 1, 0, 2000 + 40 * i, 1 + i % 4));  // past the first fall
    SetChart(chart);
    const float top = EntityCtrl::SpawnTopY();
    ASSERT_GT(top, 5.0f);
    // At 120 bpm this is 7.5 units per second, so one frame covers 0.125, the slack allowed below
    // the top.
    const float speed = GameDataMgr::Instance()->EntityMoveSpeed();
    std::vector<int> shortFalls;
    int placed = 0;
    // Added before Begin(), so notes placed right at the start are counted too. Records of other
    // types are left out, as the chart holds nothing but type 0.
    EventManager::OnCreateNoteObj.AddEventHandler(engine::Action<MusicBar>([&](MusicBar bar) {
        if (bar.t != 0)
            return;
        ++placed;
        // Placed in the frame its height crossed the top, so at most a frame below it.
        if (spawner->GetPosY(bar.s) < top - speed * kFrame - 1e-3f)
            shortFalls.push_back(bar.id);
    }));
    Begin();
    for (int i = 0; i < 20 * 60 && endAt < 0; ++i)
        Frames(1);

    EXPECT_EQ(placed, 150);
    EXPECT_TRUE(shortFalls.empty()) << shortFalls.size() << " notes entered below the top, first "
                                    << (shortFalls.empty() ? 0 : shortFalls.front());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "end completed"), 1);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [](const std::string& t) { return t.starts_with("touch"); }),
              150);
}

TEST_F(PlayFieldRunTest, FoodOutOfReachDropsOutAndParksAtTheDueHeight) {
    root->isDebug = false;
    SetChart({Bar(7, 0, 1000, 2)});  // x -1.6, 0.96 from the resting left cat
    Begin();
    // The note is already registered when the begin event returns; at() would throw if it were
    // not.
    BaseEntity* note = GameDataMgr::Instance()->Id2BaseEntityDictionary.at(7).Get();
    ASSERT_TRUE(note);
    for (int i = 0; i < 4 * 60 && dropFrame < 0; ++i)
        Frames(1);

    EXPECT_EQ(trace, (std::vector<std::string>{"stop all", "drop"}));
    // The drop takes 0.3 + 1.05 = 1.35 s after the stop, or 81 frames, give or take one.
    EXPECT_NEAR((dropFrame - stopFrame) * kFrame, 0.3 + 7 * 0.15, kFrame + 1e-4);
    EXPECT_FALSE(root->GameBegin);
    EXPECT_FLOAT_EQ(note->Tran()->position().y, -3.0f);
    EXPECT_FLOAT_EQ(note->SpriteRenderer->color.a, 0.0f);
    EXPECT_TRUE(note->IsIdle);
    EXPECT_TRUE(note->IsRevive);
    // The drop advanced the window once, so record 16 is on the track.
    EXPECT_EQ(GameDataMgr::Instance()->CurMusicBarIndex, 16);
    // A dropped note stays registered, since the run has not ended: the trace holds no end event.
    // The end of a run empties the dictionary.
    EXPECT_EQ(GameDataMgr::Instance()->Id2BaseEntityDictionary.count(7), 1u);
}

// A drop chain cut short by the end of the run must not finish on the parked note.
TEST_F(PlayFieldRunTest, TeardownDuringADropStopsItsChain) {
    SetChart({Bar(7, 0, 1000, 2)});
    Begin();
    BaseEntity* note = GameDataMgr::Instance()->Id2BaseEntityDictionary.at(7).Get();
    for (int i = 0; i < 4 * 60 && stopFrame < 0; ++i)
        Frames(1);
    ASSERT_GT(stopFrame, 0);
    // Ten frames into a chain of about 81, so the end of the run lands in the middle of the drop.
    Frames(10);
    EventManager::OnGameEnd.BroadCastEvent(false);
    // The note can still be read after the end, because it is switched off and not destroyed.
    const engine::Vector3 parked = note->Tran()->position();
    // Two seconds is longer than the 1.35 s a whole drop takes, so a chain still alive would have
    // moved the note or sent its drop event by now.
    Frames(120);
    EXPECT_EQ(dropFrame, -1);
    EXPECT_FALSE(note->gameObject()->activeSelf());
    EXPECT_EQ(note->Tran()->position(), parked);
    EXPECT_TRUE(GameDataMgr::Instance()->Id2BaseEntityDictionary.empty());
}

}  // namespace
}  // namespace DemoLogic
