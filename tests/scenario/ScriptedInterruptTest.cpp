// Scripted runs interrupted by the player: drops with their hearts and the
// revive offer, the pause panel, and the app losing focus.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedFixture.h"
#include "audio/EffectsAudioMgr.h"
#include "gameplay/BaseEntity.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/Playing/PlayingPanel.h"
#include "screens/Settlement/SettlementPanel.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace scripted {
namespace {

using DemoLogic::GameDataMgr;
using DemoLogic::GameRoot;
using DemoLogic::PlayingPanel;
using DemoLogic::UIManager;

// Looks the panel up afresh on each call and gives it back only while the UI manager has it open.
// A null result covers three cases: no manager yet, no such panel, or a panel that exists but is
// closed, so callers need a single check.
template <class P>
P* OpenPanel() {
    auto* ui = UIManager::Instance();
    P* p = ui ? ui->template GetPanel<P>() : nullptr;
    return p && ui->IsOpen(p) ? p : nullptr;
}
// Goes by the whole chain of parents, so a widget that is itself active under an inactive panel
// counts as hidden, and so does a null pointer. For a GameObject pointer overload resolution
// prefers this plain function to the template below, which serves components.
bool Shown(const engine::GameObject* go) {
    return go && go->activeInHierarchy();
}
template <class C>
bool Shown(const C* c) {
    return c && c->gameObject()->activeInHierarchy();
}

// One food on a lane the resting cats do not cover: it drops every time.
const json kOutOfReach = json::array({Food(1, 0, 1000, 2)});
// One food far off: nothing drops while the test plays.
const json kFarOff = json::array({Food(1, 0, 20000, 1)});

/// Main screen, the gesture, then the gesture again after each of the two
/// revives that the first two drops bring.
const char* kToTheOffer = R"(
    {"waitPanel": "UiMainPanel"}, {"gesture": "start"}, {"waitPanel": "PlayingPanel"},
    {"wait": 4}, {"gesture": "start"}, {"wait": 4}, {"gesture": "start"})";

/// What the play screen showed, sampled every frame.
struct PlaySample {
    // Engine seconds since start. The checks compare it with Time() of traced events to find the
    // frames just before or after one.
    double time = 0;
    int hearts = 0;
    bool isDrop = false;
    bool resume = false;
    bool pause = false;
    bool pauseBtn = false;
    std::string countDown;
    // The song's own clock in seconds. It stands still or jumps back while time runs on, so
    // rewinds are measured here and durations are measured with time.
    double clock = 0;
    bool playing = false;
    // Height of note 1, the id that every song in these tests gives its single food. It stays 0
    // and means nothing unless hasNote is true.
    float noteY = 0;
    bool hasNote = false;
};

// The tests call Watch before Play, let the script run, and then search the recorded samples for
// the frames around a traced event. Frames without an open play panel leave no sample, so two
// neighbours in the list may lie on either side of a whole results screen.
class ScriptedInterrupt : public ScriptedRun {
  protected:
    // Replaces onFrame with a recorder that appends one sample per frame. It doesn't clear samples
    // or ticks, so a test that plays twice has to clear what it searches. A test that needs its
    // own frame check as well must wrap the recorder, as a plain assignment would drop it.
    void Watch() {
        onFrame = [this] {
            auto* panel = OpenPanel<PlayingPanel>();
            auto* root = GameRoot::Instance();
            if (!panel || !panel->Widgets() || !root)
                return;
            auto* w = panel->Widgets();
            PlaySample s;
            s.time = engine::Time::TimeSinceStart();
            s.hearts = GameDataMgr::Instance()->Heart();
            s.isDrop = panel->IsDrop;
            s.resume = Shown(w->Panel_Resume);
            s.pause = Shown(w->Panel_Pause);
            s.pauseBtn = Shown(w->PauseBtn);
            s.countDown = w->Text_ReviveCountDown->text;
            s.clock = root->MusicTimer;
            s.playing = root->MusicPlaying;
            const auto& notes = GameDataMgr::Instance()->Id2BaseEntityDictionary;
            if (auto it = notes.find(1); it != notes.end() && it->second.Get()) {
                s.hasNote = true;
                s.noteY = it->second.Get()->Tran()->position().y;
            }
            samples.push_back(s);
            // Each tick of the countdown is a new record of its sound.
            for (const auto& r :
                 DemoLogic::EffectsAudioMgr::Instance()->GetAudioDatas("Audio/1005"))
                if (std::none_of(ticks.begin(), ticks.end(), [&](const auto& t) {
                        // Two pointers share an owner when neither orders before the other. This
                        // still works once a record has expired, because the stored weak pointer
                        // keeps its control block. A comparison by address could take a new record
                        // for an old one whose memory was reused.
                        return !t.first.owner_before(r) && !r.owner_before(t.first);
                    }))
                    ticks.push_back({r, s.time});
        };
    }
    /// The hearts left each time they changed, from the first sample on.
    std::vector<int> HeartSteps() const {
        // Folds runs of equal values: samples of 3, 3, 2, 2, 0, 3 give 3, 2, 0, 3. Only the
        // previous value is compared, so a count that comes back later, such as the refill on a
        // replay, is listed again.
        std::vector<int> out;
        for (const auto& s : samples)
            if (out.empty() || out.back() != s.hearts)
                out.push_back(s.hearts);
        return out;
    }

    std::vector<PlaySample> samples;
    // Each sound record with the time of the frame that first saw it. The pointers are weak so
    // that watching doesn't keep a record alive after the audio manager lets it go.
    std::vector<std::pair<std::weak_ptr<DemoLogic::AudioData>, double>> ticks;
};

// Plays with no ads on offer, so nothing can rescue the run after the third drop. The script
// leaves the offer alone until its countdown ends, then taps Replay and quits half a second into
// the new run, before a fourth drop would be counted.
TEST_F(ScriptedInterrupt, ThreeDropsOpenTheOfferWhichRunsOutAndReplayStartsTheSongAgain) {
    WriteContent({{3, kOutOfReach}});
    ReturningPlayer(3);
    Watch();
    struct Results {
        bool replay = false, home = false, next = false;
    } results;
    // The recorder is copied out before onFrame is assigned again, and the new function holds that
    // copy. Calling onFrame from inside itself would recurse without end. The results are
    // overwritten on each frame of the results screen, so they end as its last open frame.
    auto watchPlay = onFrame;
    onFrame = [&, watchPlay] {
        watchPlay();
        if (auto* p = OpenPanel<DemoLogic::SettlementPanel>())
            results = {Shown(p->CtrlView()->ReplayBtn), Shown(p->CtrlView()->HomeBtn),
                       Shown(p->CtrlView()->NextBtn)};
    };
    ASSERT_EQ(Play(json::parse(std::string("[") + kToTheOffer + R"(,
        {"waitPanel": "SettlementPanel"}, {"wait": 1}, {"tap": "SettlementPanel/ReplayBtn"},
        {"waitPanel": "PlayingPanel"}, {"wait": 0.5}, {"quit": true}])")),
              0);

    // Two drops revive at once, the third opens the offer.
    const auto drops = Events("OnNoteDrop");
    ASSERT_EQ(drops.size(), 3u);
    // Each drop costs one heart: 3, 2, 1, 0. The closing 3 belongs to the replayed run, which
    // starts with full hearts again.
    EXPECT_EQ(HeartSteps(), (std::vector<int>{3, 2, 1, 0, 3}));
    const auto revives = Events("OnRevive");
    ASSERT_EQ(revives.size(), 2u);
    // Equal times, with no tolerance, mean that the revive is traced in the same frame as its
    // drop. The offer below is held to the same rule against the third drop.
    EXPECT_EQ(Time(revives[0]), Time(drops[0]));
    EXPECT_EQ(Time(revives[1]), Time(drops[1]));
    const auto offer = Analytics("Show_Revive");
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_EQ(offer[0]["params"], json({{"song_id", 3}}));
    EXPECT_EQ(Time(offer[0]), Time(drops[2]));

    // The countdown: 5 to 0, a second apart, a tick with each step.
    std::vector<std::pair<std::string, double>> shown;
    // Keeps the first sample of each new text while the drop flag is up, which gives the moment
    // each number appeared. Counting from 5 down to 0 makes six entries with five gaps between
    // them. The tolerance allows for changes being seen only on whole frames.
    for (const auto& s : samples)
        if (s.isDrop && (shown.empty() || shown.back().first != s.countDown))
            shown.push_back({s.countDown, s.time});
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, std::to_string(5 - static_cast<int>(i)));
        if (i > 0) {
            EXPECT_NEAR(shown[i].second - shown[i - 1].second, 1, 0.04);
        }
    }
    // The strict comparison leaves out the ticks of earlier moments and of the frame that opened
    // the offer. Five remain for six numbers, so tick i goes with number i + 1: the first sounds
    // with the 4 and the last with the 0.
    std::vector<double> offerTicks;
    for (const auto& t : ticks)
        if (t.second > Time(offer[0]))
            offerTicks.push_back(t.second);
    ASSERT_EQ(offerTicks.size(), 5u);
    for (size_t i = 0; i < offerTicks.size(); ++i)
        EXPECT_NEAR(offerTicks[i], shown[i + 1].second, 0.02);

    // Without ads the run fails 0.2 s after the 0.
    const auto end = Events("OnGameEnd");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]["args"], json::array({false}));
    EXPECT_NEAR(Time(end[0]) - shown.back().second, 0.2, 0.04);
    EXPECT_EQ(Analytics("Show_Fail_Settlement").at(0)["params"],
              json({{"song_id", 3}, {"star", 0}}));
    EXPECT_TRUE(Analytics("Show_Settlement").empty());
    EXPECT_TRUE(results.replay);
    EXPECT_TRUE(results.home);
    EXPECT_FALSE(results.next);
    // The fallback of -1 keeps a record without the field from passing as a stored 0.
    EXPECT_EQ(Record(Save(), 3).value("passed", -1), 0);

    // Replay: the same song from the start.
    EXPECT_EQ(Analytics("Click_Replay").at(0)["params"], json({{"song_id", 3}}));
    const auto starts = Events("OnGameStart");
    ASSERT_EQ(starts.size(), 2u);
    // A replay passes 0, as a start from the main screen does. The flow test expects 1 for a start
    // by way of the next-song offer.
    EXPECT_EQ(starts[1]["args"], json::array({0}));
    const auto inGame = Analytics("Show_inGame");
    ASSERT_EQ(inGame.size(), 2u);
    EXPECT_EQ(inGame[1]["params"], json({{"song_id", 3}}));
    ASSERT_FALSE(samples.empty());
    // The script makes no gesture after the Replay tap, so this also shows that a replayed song
    // runs without waiting for one.
    EXPECT_TRUE(samples.back().playing);
    EXPECT_EQ(samples.back().hearts, 3);
}

TEST_F(ScriptedInterrupt, TheRewardOnTheOfferRevivesOneSecondBackAndTheGestureResumes) {
    // A food at 1 s, and one so early that its drop comes before 1 s of clock.
    for (int at : {1000, 100}) {
        SCOPED_TRACE(at);
        WriteContent({{3, json::array({Food(1, 0, at, 2)})}});
        ReturningPlayer(3);
        // Without this the second pass would find the first pass's revive, since the search below
        // takes the earliest match in the list.
        samples.clear();
        Watch();
        ASSERT_EQ(Play(json::parse(std::string("[") + kToTheOffer + R"(,
            {"wait": 4}, {"gesture": "start"}, {"wait": 2.5}, {"gesture": "start"},
            {"wait": 0.5}, {"quit": true}])"),
                       {.adsReady = true, .adSeconds = 1}),
                  0);
        ASSERT_EQ(Analytics("Show_Revive").size(), 1u);
        EXPECT_TRUE(Events("OnGameEnd").empty()) << "revived, not failed";

        // The frame the reward revived, and the ones around it.
        auto revived =
            std::adjacent_find(samples.begin(), samples.end(),
                               [](const auto& a, const auto& b) { return a.isDrop && !b.isDrop; });
        ASSERT_NE(revived, samples.end()) << "the reward revived the run";
        // The search returns the first sample of the pair, so the one after it exists once the
        // assertion above has held. It takes the earliest fall of the flag, which relies on the
        // two immediate revives never leaving the flag up in a sample.
        const PlaySample before = *revived, after = *(revived + 1);
        // The clock goes back one second but not below zero: 1.8 becomes 0.8, while 0.6 becomes 0.
        EXPECT_NEAR(after.clock, std::max(0.0, before.clock - 1), 1e-6);
        // Makes sure that the early food really reaches the floor at zero. If its drop came later,
        // the second pass would merely repeat the first and the floor would go untested.
        if (at < 1000) {
            EXPECT_LT(before.clock, 1.0) << "the early drop comes before a second of clock";
        }
        // The note glides back up by what it fell in that time.
        auto settled = std::find_if(revived, samples.end(),
                                    [&](const auto& s) { return s.time > before.time + 0.7; });
        ASSERT_NE(settled, samples.end());
        ASSERT_TRUE(before.hasNote && settled->hasNote);
        // A note falls 7.5 units per second of clock, so a full second back lifts it 7.5 and a
        // clamped 0.4 s lifts it 3. The sample is taken 0.7 s after the revive because the note
        // glides there and is still on its way in the first frames.
        EXPECT_NEAR(settled->noteY - before.noteY, 7.5 * (before.clock - after.clock), 1e-3);
        EXPECT_TRUE(settled->resume) << "waiting for the gesture";
        EXPECT_FALSE(settled->playing);

        // The gesture resumes at the moved-back clock.
        const auto resumes = Events("OnGameResume");
        ASSERT_EQ(resumes.size(), 3u) << "two revives at once, one by the reward";
        EXPECT_GT(Time(resumes[2]), before.time);
        // (The early food may drop again soon after; the frame after the gesture plays.)
        auto played = std::find_if(samples.begin(), samples.end(),
                                   [&](const auto& s) { return s.time > Time(resumes[2]); });
        ASSERT_NE(played, samples.end());
        EXPECT_TRUE(played->playing);
        EXPECT_FALSE(played->isDrop);
        EXPECT_TRUE(played->pauseBtn) << "the run can be paused again after the reward";
    }
}

// The food lies 20 s ahead, so no drop can disturb the clock between pausing and resuming.
TEST_F(ScriptedInterrupt, PauseAndResumeFromThePausePanel) {
    WriteContent({{1, kFarOff}});
    ReturningPlayer(1);
    Watch();
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"gesture": "start"}, {"waitPanel": "PlayingPanel"},
        {"wait": 2}, {"tap": "PlayingPanel/PauseBtn"}, {"wait": 1},
        {"tap": "PlayingPanel/ResumeBtn"}, {"wait": 1}, {"gesture": "start"}, {"wait": 0.5},
        {"quit": true}])")),
              0);
    const auto pauses = Events("OnGamePause");
    ASSERT_EQ(pauses.size(), 1u);
    auto paused =
        std::find_if(samples.begin(), samples.end(), [](const auto& s) { return s.pause; });
    ASSERT_NE(paused, samples.end());
    EXPECT_FALSE(paused->playing);
    // The resume tap rewinds a second and waits for the gesture.
    auto resumed = std::find_if(paused, samples.end(), [](const auto& s) { return !s.pause; });
    ASSERT_NE(resumed, samples.end());
    // No floor at zero is needed here, because the two-second wait before the tap has carried the
    // clock past one second.
    EXPECT_NEAR(resumed->clock, paused->clock - 1, 1e-6);
    EXPECT_FALSE(resumed->playing);
    auto waiting = std::find_if(resumed, samples.end(), [](const auto& s) { return s.resume; });
    ASSERT_NE(waiting, samples.end());
    EXPECT_FALSE(waiting->playing);
    // Leaving the pause panel is not traced as a resume. The single event belongs to the gesture
    // that sets the song going again.
    EXPECT_EQ(Events("OnGameResume").size(), 1u);
    EXPECT_TRUE(samples.back().playing);
    EXPECT_FALSE(samples.back().resume);
    EXPECT_TRUE(Events("OnGameEnd").empty());
}

TEST_F(ScriptedInterrupt, AfterADropTheReviveAndTheGestureTheBackKeyPausesTheRun) {
    WriteContent({{3, kOutOfReach}});
    ReturningPlayer(3);
    Watch();
    // Back while the revived run waits for the gesture (the pause) and back on
    // the pause panel (resume, waiting again), the gesture, then back once it
    // plays (the pause) and back on the pause panel (resume).
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"gesture": "start"}, {"waitPanel": "PlayingPanel"},
        {"wait": 4}, {"key": "back"}, {"wait": 0.2}, {"key": "back"}, {"wait": 1},
        {"gesture": "start"}, {"wait": 0.4},
        {"key": "back"}, {"wait": 0.5}, {"key": "back"}, {"wait": 1}, {"quit": true}])")),
              0);
    const auto drops = Events("OnNoteDrop");
    // A lower bound, as the same food may drop again once the gesture has let the run go on.
    ASSERT_GE(drops.size(), 1u);
    const auto resumes = Events("OnGameResume");
    ASSERT_EQ(resumes.size(), 1u) << "the gesture after the revive";
    const auto pauses = Events("OnGamePause");
    ASSERT_EQ(pauses.size(), 2u) << "the back key while waiting and once the run plays";
    // One pause on each side of the single resume shows that the back key works in both states:
    // while the run waits for the gesture and while it plays.
    EXPECT_LT(Time(pauses[0]), Time(resumes[0]));
    EXPECT_GT(Time(pauses[1]), Time(resumes[0]));

    auto resumed = std::find_if(samples.begin(), samples.end(),
                                [&](const auto& s) { return s.time > Time(resumes[0]); });
    ASSERT_NE(resumed, samples.end());
    EXPECT_TRUE(resumed->pauseBtn) << "the pause button is back after the gesture";
    EXPECT_TRUE(resumed->playing);
    auto paused = std::find_if(resumed, samples.end(), [](const auto& s) { return s.pause; });
    ASSERT_NE(paused, samples.end());
    EXPECT_FALSE(paused->playing);
    // The back key on the pause panel is its resume button.
    auto left = std::find_if(paused, samples.end(), [](const auto& s) { return !s.pause; });
    ASSERT_NE(left, samples.end());
    // The floor lets the check hold even if the pause falls within the first second of the clock.
    EXPECT_NEAR(left->clock, std::max(0.0, paused->clock - 1), 1e-6);
    EXPECT_TRUE(samples.back().resume) << "waiting for the gesture again";
    EXPECT_TRUE(Events("OnGameEnd").empty());
}

TEST_F(ScriptedInterrupt, TheBackKeyClosesTheTopPopUpAndLeavesTheResultsForTheMainScreen) {
    WriteContent({{3, kOutOfReach}});
    ReturningPlayer(3);
    // No ad for the extra hearts: the network-error pop-up over the main
    // screen; later a failed run's results (Home, no Next).
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"tap": "UiMainPanel/AddHeartBtn"},
        {"waitPanel": "NetworkErrorPanel"}, {"key": "back"},
        {"waitPanel": "NetworkErrorPanel", "closed": true}, {"wait": 0.5}, {"key": "back"},
        {"wait": 0.5}, {"gesture": "start"}, {"waitPanel": "PlayingPanel"},
        {"wait": 4}, {"gesture": "start"}, {"wait": 4}, {"gesture": "start"},
        {"wait": 3}, {"key": "back"}, {"tap": "PlayingPanel/NoThanksBtn"},
        {"waitPanel": "SettlementPanel"}, {"wait": 1}, {"key": "back"},
        {"waitPanel": "SettlementPanel", "closed": true}, {"waitPanel": "UiMainPanel"},
        {"wait": 0.5}, {"quit": true}])")),
              0);
    // The script never taps inside this pop-up, so its one close comes from the back key.
    EXPECT_EQ(PanelOps("NetworkErrorPanel", "close").size(), 1u);
    // The one close is the start of the run. Had the second back key acted on the main screen,
    // there would be another.
    EXPECT_EQ(PanelOps("UiMainPanel", "close").size(), 1u) << "the main screen keeps Esc";
    EXPECT_TRUE(Events("OnGamePause").empty()) << "the revive offer keeps Esc";
    EXPECT_EQ(Analytics("Show_Home").size(), 2u) << "this start, then after the results";
}

TEST_F(ScriptedInterrupt, HomeFromThePausePanelEndsTheRunWithoutStoringIt) {
    WriteContent({{1, kFarOff}});
    ReturningPlayer(1);
    const json savedBefore = Save();
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"gesture": "start"}, {"waitPanel": "PlayingPanel"},
        {"wait": 2}, {"tap": "PlayingPanel/PauseBtn"}, {"wait": 0.5},
        {"tap": "PlayingPanel/HomeBtn"}, {"waitPanel": "PlayingPanel", "closed": true},
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"quit": true}])")),
              0);
    EXPECT_TRUE(Events("OnGameEnd").empty());
    EXPECT_TRUE(PanelOps("SettlementPanel", "open").empty());
    EXPECT_EQ(Analytics("Show_Home").size(), 2u);
    EXPECT_TRUE(Events("OnDestroyAllNote").size() == 1u) << "the notes are cleared";
    const json save = Save();
    EXPECT_EQ(Record(save, 1), Record(savedBefore, 1)) << "not stored as played";
    // The two fallbacks differ on purpose. If the field were absent from both saves, equal ones
    // would compare as a match and hide it.
    EXPECT_EQ(save.value("numberOfSettlements", -1), savedBefore.value("numberOfSettlements", -2));
    EXPECT_FALSE(GameRoot::Instance()->GameBegin);
}

TEST_F(ScriptedInterrupt, LosingFocusDuringARunPausesItAndSaves) {
    WriteContent({{1, kFarOff}});
    ReturningPlayer(1);
    Watch();
    // The save goes once the run is under way; the focus loss must write it again.
    double savedAt = -1;
    // The save file is deleted once, on the first frame of the run, so that its return marks the
    // moment of the next write. A write before the focus loss would set savedAt too early, and no
    // write at all would leave it at -1. Both fail the comparison with the pause.
    bool removed = false;
    auto watchPlay = onFrame;
    onFrame = [&, watchPlay] {
        watchPlay();
        if (!removed && OpenPanel<PlayingPanel>()) {
            removed = true;
            std::filesystem::remove(SavePath());
        }
        if (removed && savedAt < 0 && std::filesystem::exists(SavePath()))
            savedAt = engine::Time::TimeSinceStart();
    };
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"gesture": "start"}, {"waitPanel": "PlayingPanel"},
        {"wait": 2}, {"focus": false}, {"wait": 0.5}, {"focus": true}, {"wait": 0.5},
        {"quit": true}])")),
              0);
    const auto pauses = Events("OnGamePause");
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_NEAR(savedAt, Time(pauses[0]), 0.02) << "saved as the focus went";
    ASSERT_FALSE(samples.empty());
    // The script gives the focus back half a second before it quits, so the last sample shows the
    // state after the return. The player has to leave the pause panel by hand.
    EXPECT_TRUE(samples.back().pause) << "still paused after the focus came back";
    EXPECT_FALSE(samples.back().playing);
    EXPECT_TRUE(Events("OnGameResume").empty());
}

}  // namespace
}  // namespace scripted
