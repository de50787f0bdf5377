/*
 * Plays whole runs and checks what the player would see, what is broadcast and what is stored.
 * Each test starts the game on one song with a small chart, begins a run with Play, then steps the
 * game while it injects touches, taps and back keys. Results come from the playing panel's
 * widgets, from GameRoot's clock and flags, and from the fixture's recorded broadcasts. The charts
 * decide the course of a run: one is eaten by autoplay, one drops again and again until the hearts
 * are gone, and one stays far off so that nothing happens during a pause test.
 */
#include <algorithm>

#include "RunFixture.h"
#include "engine/Application.h"
#include "gameplay/BaseEntity.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/EntityCtrl.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"

namespace runtest {
namespace {

using DemoLogic::GameDataMgr;
using DemoLogic::PlayingPanel;

// Three stars among single, stressed and long foods, at 120 bpm.
const std::vector<MusicBar> kThreeStars = {
    Bar(1, 0, 1000, 1), Bar(2, 3, 1500, 3),       Bar(3, 2, 2000, 2), Bar(4, 3, 2500, 4),
    Bar(5, 0, 3000, 1), Bar(6, 1, 3500, 2, 4000), Bar(7, 3, 4500, 3), Bar(8, 0, 5000, 4)};

// Takes a run from Play to its stored record with autoplay on. The look of the stars and the
// progress bar has to be sampled at the moment the run ends, because the panel is already hidden
// when Until returns.
TEST_F(RunScenario, AutoplayRunEatsEverythingLightsThreeStarsAndStoresTheRun) {
    Start({{1, ChartText(kThreeStars)}}, true);
    bool starsLit = false;
    float fillShare = -1;
    PlayingPanel* panel = nullptr;
    // The hook runs before the handlers of OnGameEnd, so the widgets are still on screen here. It
    // may also be called while Play is still running, when panel is null, hence the check.
    onBroadcast = [&](const std::string& name) {
        if (name != "OnGameEnd" || !panel)
            return;
        auto* w = panel->Widgets();
        starsLit = std::all_of(w->StarImageList.begin(), w->StarImageList.end(),
                               [](auto* s) { return s->gameObject()->activeInHierarchy(); });
        const auto* fill = engine::RectTransform::Of(w->Image_ProgressBar);
        const auto* back = engine::RectTransform::Of(w->Image_ProgressBarBg);
        // The fill's width as a share of its background's: 1 means the bar is full.
        fillShare = fill->sizeDelta().x / back->sizeDelta().x;
    };
    panel = Play(1);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(Until([&] { return Count("OnGameEnd") > 0; }, 30));

    EXPECT_TRUE(Analytics(
        R"(Click_ToPlay {"song_id":1,"left_skin_id":5001,"right_skin_id":5002,"food_id":6001})"));
    EXPECT_TRUE(Analytics(R"(Show_inGame {"song_id":1})"));
    EXPECT_EQ(Count("OnBeginGame"), 1);
    EXPECT_EQ(Count("OnNoteDrop"), 0);
    // Seven single foods and stars, the long food's segments, thirty coins.
    int singles = 0, segments = 0;
    // The second argument tells the two kinds apart: 1 is a segment of a long food, and the rest
    // count as singles. Of the eight bars in the chart only bar 6 has an end after its start (3500
    // to 4000), which leaves seven singles.
    for (const auto& e : events)
        if (e.name == "OnTouchNote")
            (e.args[1] == 1 ? segments : singles) += 1;
    EXPECT_EQ(singles, 7);
    EXPECT_GT(segments, 0);
    EXPECT_EQ(Count("OnGetCoin"), 30);
    EXPECT_TRUE(starsLit);
    EXPECT_FLOAT_EQ(fillShare, 1.0f);
    EXPECT_EQ(Last("OnGameEnd")->args, nlohmann::json::array({true}));
    EXPECT_EQ(panel->LightedStarNum(), 3);
    EXPECT_FALSE(Shown(panel->PanelRoot()));

    const auto* record = Record(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->musicStarLevel, 3);
    // The stored best score is the run's score cut to a whole number, so the comparison cuts it in
    // the same way.
    EXPECT_EQ(record->musicMaxScoreNum, static_cast<int>(GameDataMgr::Instance()->GameScoreNum()));
    EXPECT_GT(record->musicMaxScoreNum, 150);
    EXPECT_EQ(record->passed, 1);
    EXPECT_EQ(record->musicListened, 1);
}

// Starts with state 1 instead of 0. The run begins, but half a second later neither the song nor
// the clock has moved, and only the two-thumb gesture sets both going.
TEST_F(RunScenario, NextSongStartWaitsForTheGestureBeforeSongAndClock) {
    Start({{1, ChartText(kThreeStars)}}, true);
    PlayingPanel* panel = Play(1, 1);
    ASSERT_TRUE(Until([&] { return Count("OnBeginGame") > 0; }, 5));
    Frames(30);
    EXPECT_FALSE(root->MusicPlaying);
    EXPECT_EQ(root->MusicTimer, 0);
    EXPECT_TRUE(Shown(panel->Widgets()->Panel_Resume));
    EXPECT_TRUE(Shown(panel->Widgets()->CheckStartInput));
    Gesture();
    EXPECT_TRUE(root->MusicPlaying);
    EXPECT_TRUE(root->GameBegin);
    EXPECT_FALSE(Shown(panel->Widgets()->Panel_Resume));
}

// One food the resting left cat cannot reach: it drops, and after every
// rewind it falls again.
const std::vector<MusicBar> kOutOfReach = {Bar(1, 0, 1000, 2)};

// Brings a run to the revive offer by letting the same food drop three times. The first two drops
// cost a heart each, rewind the run and wait for a gesture; the third takes the last heart and
// sets IsDrop.
class DropScenario : public RunScenario {
  protected:
    /// Plays until the third drop has opened the revive offer.
    PlayingPanel* PlayToTheOffer(bool adsReady) {
        // Starts the game itself, so a test that calls this must not call Start as well. Autoplay
        // is off, because nothing may reach for the food.
        Start({{1, ChartText(kOutOfReach)}}, false, adsReady);
        PlayingPanel* panel = Play(1);
        // These checks are EXPECTs because a function that returns a value cannot use ASSERT. A
        // failure here does not stop the caller, which is why most tests assert IsDrop again.
        EXPECT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
        EXPECT_EQ(GameDataMgr::Instance()->Heart(), 3);
        // Hearts left after each drop. The heart that goes dark has that same number as its index:
        // from 3 to 2 hearts it is HeartList[2], from 2 to 1 it is HeartList[1].
        for (int hearts : {2, 1}) {
            SCOPED_TRACE(hearts);
            // Counted before waiting, so that the drop of the previous round does not satisfy this
            // one.
            const int drops = Count("OnNoteDrop");
            EXPECT_TRUE(Until([&] { return Count("OnNoteDrop") > drops; }, 5));
            EXPECT_EQ(GameDataMgr::Instance()->Heart(), hearts);
            EXPECT_FALSE(panel->IsDrop);
            EXPECT_FALSE(Shown(panel->Widgets()->HeartList[static_cast<size_t>(hearts)]));
            EXPECT_TRUE(Until([&] { return Shown(panel->Widgets()->Panel_Resume); }, 2));
            EXPECT_FALSE(root->GameBegin);
            Gesture();
            EXPECT_TRUE(root->GameBegin);
        }
        EXPECT_TRUE(Until([&] { return panel->IsDrop; }, 5));
        return panel;
    }
};

// Follows the untouched offer frame by frame: the texts 5 to 0 a second apart, then the end of the
// run as failed.
TEST_F(DropScenario, ThirdDropOpensTheOfferWhichCountsDownAndFailsTheRunWithoutAds) {
    PlayingPanel* panel = PlayToTheOffer(false);
    ASSERT_TRUE(panel->IsDrop);
    EXPECT_EQ(GameDataMgr::Instance()->Heart(), 0);
    EXPECT_TRUE(Analytics(R"(Show_Revive {"song_id":1})"));
    auto* w = panel->Widgets();
    EXPECT_TRUE(Shown(w->Panel_Revive));
    EXPECT_FALSE(Shown(w->Rect_Dialog_Lf)) << "no hint bubble peeks out beside the card";
    EXPECT_FALSE(Shown(w->Rect_Dialog_Rt));

    // The texts the countdown shows, with the frame each appeared in.
    std::vector<std::pair<std::string, int>> shown{{w->Text_ReviveCountDown->text, 0}};
    const int opened = engine::Time::FrameCount();
    int endFrame = -1;
    // Eight seconds are enough for the five-second count and the short wait after it. The loop
    // stops early at the first OnGameEnd.
    for (int i = 0; i < 8 * 60 && endFrame < 0; ++i) {
        Step();
        if (w->Text_ReviveCountDown->text != shown.back().first)
            shown.push_back({w->Text_ReviveCountDown->text, engine::Time::FrameCount() - opened});
        if (Count("OnGameEnd") > 0)
            endFrame = engine::Time::FrameCount() - opened;
    }
    // Six texts, 5 down to 0. This must be an ASSERT: the loop below computes 5 - i without a
    // sign, which would wrap around for a seventh entry.
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, std::to_string(5 - i));
        // A second apart, to the timer's fixed step.
        if (i > 0) {
            EXPECT_NEAR(shown[i].second - shown[i - 1].second, 60, 2);
        }
    }
    EXPECT_NEAR(endFrame - shown.back().second, 12, 2);  // 0.2 s after the 0
    EXPECT_EQ(Last("OnGameEnd")->args, nlohmann::json::array({false}));
    EXPECT_EQ(Record(1)->passed, 0);
    EXPECT_FALSE(Shown(panel->PanelRoot()));
}

// Taking the offer plays an advertisement, rewinds the song by a second and then waits for the
// gesture as any other rewind does.
TEST_F(DropScenario, TheRewardRevivesOneSecondBackAndTheGestureResumes) {
    PlayingPanel* panel = PlayToTheOffer(true);
    ASSERT_TRUE(panel->IsDrop);
    EXPECT_TRUE(app->sdk().BannerShown());
    // Halfway between two ticks of the countdown, so that a count which failed to pause would soon
    // show a different text.
    Seconds(1.5);
    const double clock = root->MusicTimer;
    const auto* note = GameDataMgr::Instance()->Id2BaseEntityDictionary.at(1).Get();
    ASSERT_TRUE(note);
    const float y = note->Tran()->position().y;
    Gesture();  // on the offer: a rewarded advertisement, one second long
    const std::string during = panel->Widgets()->Text_ReviveCountDown->text;
    ASSERT_TRUE(Until([&] { return !panel->IsDrop; }, 3));
    EXPECT_EQ(panel->Widgets()->Text_ReviveCountDown->text, during);  // paused while it showed
    // The rewind stops at the start of the song: from 2.5 the clock goes to 1.5, but from 0.6 it
    // goes to 0, not to -0.4.
    EXPECT_NEAR(root->MusicTimer, std::max(0.0, clock - 1), 1e-6);
    // Gives the food time to finish moving back before its position is compared.
    Seconds(0.7);
    // The food rises by 7.5 units for each second taken off the clock. Using the real difference
    // keeps this right when the rewind was cut short at 0.
    EXPECT_NEAR(note->Tran()->position().y - y, 7.5f * static_cast<float>(clock - root->MusicTimer),
                1e-3);
    EXPECT_TRUE(Shown(panel->Widgets()->Panel_Resume));
    EXPECT_FALSE(Shown(panel->Widgets()->Panel_Revive));
    EXPECT_TRUE(Shown(panel->Widgets()->Rect_Dialog_Lf)) << "the resume hints are back";
    Gesture();
    EXPECT_TRUE(root->GameBegin);
    EXPECT_FALSE(app->sdk().BannerShown());
    // No stale tick of the countdown ends the revived run.
    Seconds(0.5);
    EXPECT_EQ(Count("OnGameEnd"), 0);
    EXPECT_EQ(panel->Widgets()->Text_ReviveCountDown->text, during);
}

// Declines twice, with a tap and with a direct call, and expects a single end after a short delay.
TEST_F(DropScenario, NoThanksEndsTheRunOnceHoweverOftenItIsTapped) {
    PlayingPanel* panel = PlayToTheOffer(true);
    ASSERT_TRUE(panel->IsDrop);
    Tap(panel->Widgets()->NoThanksBtn);
    panel->OnNoThanksBtn();
    Seconds(0.1);
    EXPECT_EQ(Count("OnGameEnd"), 0);
    Seconds(0.2);
    EXPECT_EQ(Count("OnGameEnd"), 1);
    // Longer than the whole countdown, so a count still running behind the declined offer would
    // show up as a second OnGameEnd.
    Seconds(6);
    EXPECT_EQ(Count("OnGameEnd"), 1);
}

TEST_F(DropScenario, TheOfferIsTakenWithAClickOnReviveAndDeclinedWithTheBackKey) {
    PlayingPanel* panel = PlayToTheOffer(true);
    ASSERT_TRUE(panel->IsDrop);
    Tap(panel->Widgets()->ReviveBtn);
    ASSERT_TRUE(Until([&] { return !panel->IsDrop; }, 3))
        << "the click revives as the gesture does";
    ASSERT_TRUE(Until([&] { return Shown(panel->Widgets()->Panel_Resume); }, 2));
    Gesture();
    // After a revive there is no heart left to lose, so the next drop leads straight to the offer
    // without another rewind.
    ASSERT_TRUE(Until([&] { return panel->IsDrop; }, 5)) << "the food drops again";
    EXPECT_TRUE(DemoLogic::UIManager::PressBackKey());
    Seconds(0.3);
    EXPECT_EQ(Count("OnGameEnd"), 1);
    EXPECT_EQ(Last("OnGameEnd")->args, nlohmann::json::array({false}));
}

TEST_F(DropScenario, AnAdClosedEarlyLeavesTheOfferToBeTakenAgain) {
    PlayingPanel* panel = PlayToTheOffer(true);
    Tap(panel->Widgets()->ReviveBtn);
    // The advertisement lasts one second, so it has to be caught and closed before its end;
    // otherwise the reward would be given.
    ASSERT_TRUE(Until([&] { return app->sdk().CurrentAd().has_value(); }, 1));
    app->sdk().CloseCurrentAd();
    Seconds(0.2);
    ASSERT_TRUE(panel->IsDrop) << "no reward";
    Tap(panel->Widgets()->ReviveBtn);
    EXPECT_TRUE(Until([&] { return !panel->IsDrop; }, 3));
}

// Without an advertisement the click opens a pop-up, and the countdown under it stands still until
// the back key has closed it.
TEST_F(DropScenario, WithNoAdTheCountdownWaitsUnderTheNoConnectionPopUp) {
    PlayingPanel* panel = PlayToTheOffer(false);
    auto* w = panel->Widgets();
    Tap(w->ReviveBtn);
    auto* ui = DemoLogic::UIManager::Instance();
    const auto popUpOpen = [ui] {
        return ui->IsOpen(ui->GetPanel<DemoLogic::NetworkErrorPanel>());
    };
    ASSERT_TRUE(Until(popUpOpen, 1));
    const std::string shown = w->Text_ReviveCountDown->text;
    // More than the five seconds of the count: had it gone on under the pop-up, the run would be
    // over by now.
    Seconds(7);
    EXPECT_EQ(w->Text_ReviveCountDown->text, shown);
    EXPECT_EQ(Count("OnGameEnd"), 0);
    EXPECT_TRUE(DemoLogic::UIManager::PressBackKey());
    Seconds(1);
    EXPECT_FALSE(popUpOpen());
    // A little over one second, so that at least one tick falls into it.
    Seconds(1.2);
    EXPECT_NE(w->Text_ReviveCountDown->text, shown) << "counting again once the pop-up is gone";
    // Another click says again that there is no ad, rather than nothing.
    Tap(w->ReviveBtn);
    EXPECT_TRUE(Until(popUpOpen, 1));
}

// Calls Start itself because a single drop is enough here. The back key opens the pause panel
// while the run waits for the thumbs, and leaving from there is not a game end.
TEST_F(DropScenario, WhileARewoundRunWaitsForTheThumbsItCanBePausedAndLeft) {
    Start({{1, ChartText(kOutOfReach)}}, false);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    auto* w = panel->Widgets();
    ASSERT_TRUE(Until([&] { return Count("OnNoteDrop") > 0; }, 5));
    ASSERT_TRUE(Until([&] { return Shown(w->Panel_Resume); }, 2));
    EXPECT_TRUE(Shown(w->PauseBtn));
    EXPECT_TRUE(DemoLogic::UIManager::PressBackKey());
    EXPECT_TRUE(Shown(w->Panel_Pause));
    Tap(w->HomeBtn);
    EXPECT_FALSE(Shown(panel->PanelRoot()));
    EXPECT_EQ(Count("OnGameEnd"), 0);
}

// A long chart that never drops within the test: the first food is far off.
const std::vector<MusicBar> kFarOff = {Bar(1, 0, 20000, 1)};

// Pausing stops both the run and the song; resuming takes the clock back one second and waits for
// the gesture.
TEST_F(RunScenario, PauseAndResumeFromThePausePanelRewindsAndWaitsForTheGesture) {
    Start({{1, ChartText(kFarOff)}}, false);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    auto* w = panel->Widgets();
    EXPECT_TRUE(Shown(w->PauseBtn));
    // The check further down expects a full second of rewind, so the clock must be past 1 before
    // the pause.
    Seconds(2);
    Tap(w->PauseBtn);
    EXPECT_FALSE(root->GameBegin);
    EXPECT_FALSE(root->MusicPlaying);
    EXPECT_TRUE(Shown(w->Panel_Pause));
    Seconds(1);
    EXPECT_NEAR(w->Mask_Down->color.a, 0.4f, 1e-3);
    const double clock = root->MusicTimer;
    Tap(w->ResumeBtn);
    EXPECT_FALSE(Shown(w->Panel_Pause));
    EXPECT_NEAR(root->MusicTimer, clock - 1, 1e-6);
    Seconds(0.7);
    EXPECT_TRUE(Shown(w->Panel_Resume));
    EXPECT_EQ(w->Text_Dialog_Lf->text, "Hold and drag to continue!");
    EXPECT_EQ(w->Text_Dialog_Rt->text, "Use both thumbs!");
    EXPECT_FALSE(root->GameBegin);
    Gesture();
    EXPECT_TRUE(root->GameBegin);
    EXPECT_TRUE(root->MusicPlaying);
}

// Leaving a run is not finishing it: no OnGameEnd is broadcast, the foods are cleared away, and
// the song's record stays neither passed nor listened to.
TEST_F(RunScenario, HomeFromThePausePanelEndsTheRunWithoutStoringIt) {
    Start({{1, ChartText(kFarOff)}}, false);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    Seconds(1);
    Tap(panel->Widgets()->PauseBtn);
    Tap(panel->Widgets()->HomeBtn);
    EXPECT_FALSE(Shown(panel->PanelRoot()));
    EXPECT_FALSE(root->GameBegin);
    EXPECT_EQ(Count("OnGameEnd"), 0);
    EXPECT_TRUE(GameDataMgr::Instance()->Id2BaseEntityDictionary.empty());
    EXPECT_EQ(Record(1)->passed, 0);
    EXPECT_EQ(Record(1)->musicListened, 0);
    EXPECT_TRUE(DemoLogic::UIManager::Instance()->GetPanel<DemoLogic::UiMainPanel>());
}

TEST_F(RunScenario, LosingFocusDuringARunPausesItAndSaves) {
    Start({{1, ChartText(kFarOff)}}, false);
    PlayingPanel* panel = Play(1);
    ASSERT_TRUE(Until([&] { return panel->IsRunLoaded(); }, 5));
    Seconds(1);
    std::error_code ec;
    // Removes any save made so far, so that the file found below can only come from the loss of
    // focus.
    fs::remove(DemoLogic::PlayerDataMgr::SaveFilePath(), ec);
    engine::Application::NotifyFocus(false);
    Step();
    EXPECT_EQ(Count("OnGamePause"), 1);
    EXPECT_FALSE(root->GameBegin);
    EXPECT_TRUE(Shown(panel->Widgets()->Panel_Pause));
    EXPECT_TRUE(fs::exists(DemoLogic::PlayerDataMgr::SaveFilePath()));
    engine::Application::NotifyFocus(true);
    Step();
}

}  // namespace
}  // namespace runtest
