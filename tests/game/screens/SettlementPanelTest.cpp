// The results screen: payment and tally, the three views, the play-to-unlock
// skin and the buttons that lead on.

#include "MainScreenFixture.h"
#include "core/Tools.h"
#include "gameplay/ActorCtrl.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/Settlement/SettlementPanel.h"

namespace screentest {

using DemoLogic::SettlementPanel;
using DemoLogic::SettlementPanelParm;

// Sets a score and stars on the game data, opens the results screen as won or lost, and follows it
// through payment, tally, skin unlock and next song. Finish stops just after opening, while the
// interstitial still runs; Settle then waits until the ad and the tally are over, and the buttons
// are tapped after that. Song, coins, skin progress and settlement count belong to the shared
// player and game data, so they carry over from one results screen to the next within a test.
class SettlementPanelTest : public ScreenFixture {
  protected:
    static constexpr int kUnlockSkin = 5009;  // the first play-to-unlock cat, unlock_num 3

    /// A finished run of the current song with `score` and `stars`.
    SettlementPanel* Finish(bool completed, float score = 0, int stars = 0) {
        // Score and stars go in before the panel opens, because it reports the stars in its
        // opening event and pays out the score once the ad closes.
        game()->SetGameScoreNum(score);
        game()->SetMusicStarLevel(stars);
        SettlementPanel* p =
            ui()->OpenPanel<SettlementPanel>(std::make_shared<SettlementPanelParm>(completed));
        Frames(2);
        return p;
    }
    /// The tally and the interstitial are over.
    void Settle() { Seconds(static_cast<float>(kAdSeconds) + 5 * 0.618f + 0.5f); }
    DemoLogic::SettlementPanelCtrl* Ctrl(SettlementPanel* p) { return p->CtrlView(); }
    void CloseResults(SettlementPanel* p) {
        p->Close();
        Frames(1);
    }
    // Points into the player's own data, so a test can both read the skin's progress and state and
    // set them.
    DemoLogic::PlayerActorData* Skin() { return player()->GetPlayerActorDataByID(kUnlockSkin); }
};

TEST_F(SettlementPanelTest, ACompletedRunIsPaidOutWithATally) {
    // Adds the difference, which may be negative, to bring the balance to exactly 100 whatever a
    // new player starts with.
    player()->OnAddCoin(100 - player()->Coin());
    // The fraction shows that the score is cut, not rounded: 100 + 1234 = 1334 coins, where
    // rounding would give 1335.
    SettlementPanel* p = Finish(true, 1234.7f, 2);
    auto* c = Ctrl(p);
    ASSERT_TRUE(c);
    // An ASSERT, because the next check reads element 0 and would run past an empty vector.
    ASSERT_EQ(Events("Show_Settlement").size(), 1u);
    EXPECT_EQ(Events("Show_Settlement")[0],
              "{\"song_id\":" + std::to_string(game()->CurPlayMusicData().id) + ",\"star\":2}");
    EXPECT_TRUE(Events("Show_Fail_Settlement").empty());
    EXPECT_EQ(c->MusicNameText->text, game()->CurPlayMusicData().name);
    EXPECT_TRUE(Shown(c->NextBtn));
    EXPECT_TRUE(Shown(c->WinWordText));
    // The widgets have different types; the casts bring them to their common base so that one list
    // can hold them.
    for (const engine::Component* hidden :
         {static_cast<engine::Component*>(c->ReplayBtn),
          static_cast<engine::Component*>(c->HomeBtn), static_cast<engine::Component*>(c->PlayBtn),
          static_cast<engine::Component*>(c->NoThanksBtn),
          static_cast<engine::Component*>(c->LoseWordText)})
        EXPECT_FALSE(Shown(hidden)) << hidden->gameObject()->name();
    EXPECT_EQ(c->CoinNumText->text, DemoLogic::Tools::SplitNumber(100))
        << "the coins before the run";

    // The interstitial "Settlement" runs first; the payment follows its close.
    EXPECT_EQ(player()->Coin(), 100);
    Seconds(static_cast<float>(kAdSeconds) + 0.1f);
    EXPECT_EQ(player()->Coin(), 1334);
    EXPECT_NE(std::find(properties.begin(), properties.end(),
                        std::pair<std::string, std::string>{"gold_num", "1334"}),
              properties.end());

    // Looks in on the tally while it counts: 0.3 s after the payment the score must have left 0
    // without having reached 1234.
    Seconds(0.3f);
    const int midway = std::stoi(c->ScoreText->text);
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1234);
    Settle();
    EXPECT_EQ(c->ScoreText->text, "1234");
    EXPECT_EQ(c->CoinNumText->text, DemoLogic::Tools::SplitNumber(1334))
        << "grouped as on the main screen";
    // Two stars were earned, so the first two have grown to full size and the third stays at scale
    // 0.
    EXPECT_FLOAT_EQ(c->StarList[0]->transform()->localScale().x, 1);
    EXPECT_FLOAT_EQ(c->StarList[1]->transform()->localScale().x, 1);
    EXPECT_FLOAT_EQ(c->StarList[2]->transform()->localScale().x, 0);
    EXPECT_EQ(player()->WinCount(), 1);
    EXPECT_EQ(player()->NumberOfSettlements(), 1);
    EXPECT_EQ(game()->Heart(), kDefaultLife);
}

TEST_F(SettlementPanelTest, ThePlayFieldCatsStepOutWhileTheTrophyCatPlays) {
    const auto* cats = DemoLogic::GameRoot::Instance()->ActorCtrl;
    // The cats must come back on both ways out, whether the results are closed in mid-animation or
    // after it has ended.
    for (const bool closeEarly : {true, false}) {
        SCOPED_TRACE(closeEarly ? "closed while it plays" : "played to its end");
        SettlementPanel* p = Finish(true, 100, 3);
        Seconds(static_cast<float>(kAdSeconds) + 0.3f);
        // Must hold before going on: if the cats had never been hidden, seeing them after the
        // close would prove nothing.
        ASSERT_FALSE(Shown(cats)) << "the trophy cat stands where they do";
        if (!closeEarly)
            Seconds(10);
        CloseResults(p);
        EXPECT_TRUE(Shown(cats));
    }
}

TEST_F(SettlementPanelTest, AFailedRunOffersReplayAndHomeButNoNext) {
    // Empties the purse, so the final balance equals the payment for this run.
    player()->OnAddCoin(-player()->Coin());
    SettlementPanel* p = Finish(false, 50, 1);
    auto* c = Ctrl(p);
    ASSERT_EQ(Events("Show_Fail_Settlement").size(), 1u);
    EXPECT_EQ(Param(Events("Show_Fail_Settlement")[0], "star"), "1");
    EXPECT_TRUE(Shown(c->ReplayBtn));
    EXPECT_TRUE(Shown(c->HomeBtn));
    EXPECT_TRUE(Shown(c->LoseWordText));
    EXPECT_FALSE(Shown(c->NextBtn));
    EXPECT_FALSE(Shown(c->WinWordText));
    Settle();
    EXPECT_EQ(player()->Coin(), 50) << "a failed run is paid too";
    EXPECT_FLOAT_EQ(c->StarList[0]->transform()->localScale().x, 1);
    EXPECT_EQ(player()->WinCount(), 0);
}

TEST_F(SettlementPanelTest, ReplayStartsTheSameSongAgain) {
    std::vector<int> starts;
    DemoLogic::EventManager::OnGameStart.AddEventHandler(
        engine::Action<int>([&](int s) { starts.push_back(s); }));
    SettlementPanel* p = Finish(false);
    Settle();
    Click(Ctrl(p)->ReplayBtn);
    ASSERT_EQ(Events("Click_Replay").size(), 1u);
    EXPECT_EQ(Param(Events("Click_Replay")[0], "song_id"), "1");
    EXPECT_FALSE(IsOpen(p));
    // The start event carries 0 for song 1, and the next-song test gets 1 for song 2: one less
    // than the song's id.
    EXPECT_EQ(starts, std::vector<int>{0});
    EXPECT_EQ(game()->CurPlayMusicData().id, 1);
}

TEST_F(SettlementPanelTest, HomeReturnsToTheMainScreenWithTheOutcome) {
    SettlementPanel* p = Finish(false);
    Settle();
    Click(Ctrl(p)->HomeBtn);
    Frames(1);
    EXPECT_FALSE(IsOpen(p));
    auto* home = ui()->GetPanel<DemoLogic::UiMainPanel>();
    ASSERT_TRUE(IsOpen(home));
    EXPECT_EQ(game()->UiMainPanelCurBgmId, 1001) << "outcome 0";
}

TEST_F(SettlementPanelTest, NextLeadsThroughTheUnlockToTheNextSong) {
    SettlementPanel* p = Finish(true, 10, 3);
    Settle();
    auto* c = Ctrl(p);
    // The first tap on Next leads from the score to the skin's progress. This run makes it 1 of 3,
    // so Play is offered straight away and Next goes.
    Click(c->NextBtn);
    EXPECT_EQ(p->curState, 1);
    EXPECT_TRUE(Shown(c->Panel_ActorProgress));
    EXPECT_FALSE(Shown(c->Panel_Score));
    EXPECT_EQ(p->RewardActorId(), kUnlockSkin);
    EXPECT_EQ(Skin()->play_progress, 1);
    EXPECT_TRUE(Shown(c->PlayBtn));
    EXPECT_EQ(c->Text_GetSongName->text, "Neon Paw Party") << "song 1 + 1";
    EXPECT_FALSE(Shown(c->NextBtn)) << "one run of three: no grant yet";
    CloseResults(p);

    // Read before Play is tapped: once the next song is the current one, the same call would look
    // one song further.
    const DemoLogic::MusicData next = SettlementPanel::NextMusicData();
    std::vector<int> starts;
    DemoLogic::EventManager::OnGameStart.AddEventHandler(
        engine::Action<int>([&](int s) { starts.push_back(s); }));
    p = Finish(true, 10, 3);
    Settle();
    Click(c->NextBtn);
    Click(c->PlayBtn);
    ASSERT_EQ(Events("Click_next_song").size(), 1u);
    EXPECT_EQ(Events("Click_next_song")[0], R"({"song_id":2,"type":1})");
    ASSERT_TRUE(ui()->GetPanel<DemoLogic::LoadingMusicPanel>());
    // Gives the song's loading panel time to finish; only then does the game start and the results
    // screen close.
    Seconds(3);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(starts, std::vector<int>{1});
    EXPECT_EQ(player()->CurMusicData()->id, next.id);
    EXPECT_EQ(game()->CurPlayMusicData().id, next.id);
    EXPECT_EQ(player()->GetPlayMusicDataById(next.id)->musicListened, 1);
}

TEST_F(SettlementPanelTest, PlayUnlocksALockedNextSongAndKeepsEarnedStars) {
    struct Case {
        int before, after;
    };
    // -1 stands for a locked song, which Play turns into 0, unlocked without stars. Values from 0
    // up must stay, or playing on would wipe earned stars.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.before);
        // Set again in each round, because Play has made song 4 the current one.
        UseSong(3);  // the next song, 4, is locked for a new player
        player()->GetPlayMusicDataById(4)->musicStarLevel = c.before;
        std::vector<int> updated;
        // Kept under a name so that the same action can be removed at the end of the round. It
        // refers to `updated`, which is gone once the round is over.
        const engine::Action<int> onUpdate([&](int id) { updated.push_back(id); });
        DemoLogic::EventManager::OnUpdataMusicItem.AddEventHandler(onUpdate);
        SettlementPanel* p = Finish(true, 1, 1);
        // Called directly to skip the views in between; the unlock must already be done when it
        // returns, before loading starts.
        p->OnPlayBtn(nullptr);
        EXPECT_EQ(player()->GetPlayMusicDataById(4)->musicStarLevel, c.after);
        EXPECT_NE(std::find(updated.begin(), updated.end(), 4), updated.end());
        Seconds(3);
        DemoLogic::EventManager::OnUpdataMusicItem.RemoveEventHandler(onUpdate);
    }
}

TEST_F(SettlementPanelTest, TheLastSongOffersItselfAgain) {
    const auto& all = DemoLogic::MusicListDataMgr::Instance()->AllMusicDatas();
    int last = 0;
    for (const auto& s : all)
        last = std::max(last, s.id);
    // Song id + 1 does not exist here, so the next song must fall back to the current one.
    UseSong(last);
    EXPECT_EQ(SettlementPanel::NextMusicData().id, last);
}

TEST_F(SettlementPanelTest, APlayToUnlockSkinOfThreeRunsIsGrantedOnTheThird) {
    std::vector<int> skinChanges;
    const char* tips[] = {"Play more songs to unlock", "Play more songs to unlock",
                          "Hey!New meow available"};
    // The text is a float with seven significant digits and no trailing zeros, hence 33.33334 for
    // one third and a plain 100.
    const char* percents[] = {"33.33334%", "66.66667%", "100%"};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        SettlementPanel* p = Finish(true, 1, 0);
        Settle();
        auto* c = Ctrl(p);
        Click(c->NextBtn);
        Seconds(1.6f);
        EXPECT_EQ(c->Text_AdoptTip->text, tips[run]);
        EXPECT_EQ(c->Text_ActorProgressNum->text, percents[run]);
        EXPECT_EQ(Shown(c->NextBtn), run == 2);
        EXPECT_EQ(Shown(c->Bg_GetActor), run == 2);
        EXPECT_TRUE(Shown(c->SelectedObj)) << "shown once the mask has run";
        // The mask covers what is still missing: 2/3 after the first run, 1/3 after the second and
        // nothing after the third.
        EXPECT_NEAR(c->ActorProgressMask->fillAmount, 1 - (run + 1) / 3.f, 1e-5f);
        ASSERT_TRUE(c->Image_GetActor->sprite) << "the skin's picture from ActorSkins";
        EXPECT_FLOAT_EQ(c->Image_GetActor->color.a, 1);
        // Holds on the third run too: full progress alone grants nothing, the state changes only
        // with the next tap on Next.
        EXPECT_EQ(Skin()->state, 5);
        if (run < 2) {
            CloseResults(p);
            continue;
        }
        // Added only in the last round and just before the grant, so the list holds the change
        // that the grant makes.
        DemoLogic::EventManager::OnChangeActorSkin.AddEventHandler(
            engine::Action<int, DemoLogic::GlobalEnum::ActorDir>(
                [&](int id, DemoLogic::GlobalEnum::ActorDir) { skinChanges.push_back(id); }));
        Click(c->NextBtn);
        EXPECT_EQ(p->curState, 2);
        EXPECT_TRUE(Shown(c->Panel_NewSong));
        EXPECT_FALSE(Shown(c->NextBtn));
        EXPECT_EQ(Skin()->state, 0);
        EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), kUnlockSkin);
        EXPECT_EQ(skinChanges, std::vector<int>{kUnlockSkin});
        EXPECT_TRUE(Shown(c->NoThanksBtn)) << "the third results screen";
    }
}

TEST_F(SettlementPanelTest, ProgressPastTheCountStillCompletesTheSkin) {
    // Play at 100 % skipped the grant: the skin stays first in line with its
    // progress already at the count.
    Skin()->play_progress = 3;
    SettlementPanel* p = Finish(true, 1, 0);
    Settle();
    auto* c = Ctrl(p);
    Click(c->NextBtn);
    // Progress still counts up, to 4 of 3, so completion has to mean "at least the count". A test
    // for equality would leave this skin locked for good.
    EXPECT_EQ(Skin()->play_progress, 4);
    EXPECT_EQ(c->Text_ActorProgressNum->text, "100%");
    EXPECT_EQ(c->Text_AdoptTip->text, "Hey!New meow available");
    ASSERT_TRUE(Shown(c->NextBtn));
    Click(c->NextBtn);
    EXPECT_EQ(Skin()->state, 0);
}

TEST_F(SettlementPanelTest, NothingLeftToUnlockSkipsToTheNextSong) {
    // Takes every skin and food item in state 5 out of it, so the screen finds no candidate to
    // unlock.
    for (auto& a : player()->playerActorDatas())
        if (a.state == 5)
            a.state = 1;
    for (auto& f : player()->playerFoodDatas())
        if (f.state == 5)
            f.state = 1;
    const int left = player()->CurUsingActorSkinId_Lf();
    SettlementPanel* p = Finish(true, 1, 0);
    Settle();
    Click(Ctrl(p)->NextBtn);
    EXPECT_TRUE(LogHas("跳过角色获取"));
    // curState counts steps, not views: the new-song view that a granted skin reaches at 2 comes
    // up here at 1, because the unlock step was skipped.
    EXPECT_EQ(p->curState, 1);
    EXPECT_TRUE(Shown(Ctrl(p)->Panel_NewSong));
    EXPECT_TRUE(Shown(Ctrl(p)->PlayBtn));
    // -1 means that this run has no reward; the skin in use must also be the same as before.
    EXPECT_EQ(p->RewardActorId(), -1);
    EXPECT_EQ(p->RewardFoodId(), -1);
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), left);
}

// Needs no game world, since MeasureUnlock is static and works from its two arguments alone.
TEST(SettlementUnlockMeasure, PercentStopsAtAHundred) {
    struct Case {
        int progress, count;
        const char* text;
        bool complete;
    };
    // A count of 0 must give a complete 100% and not a division by zero, and 5 of 3 is held at
    // 100% instead of showing 166%. 1 of 8 shows that short fractions are not padded.
    for (const Case c :
         {Case{1, 3, "33.33334%", false}, Case{3, 3, "100%", true}, Case{5, 3, "100%", true},
          Case{1, 0, "100%", true}, Case{1, 8, "12.5%", false}}) {
        SCOPED_TRACE(std::to_string(c.progress) + "/" + std::to_string(c.count));
        const auto step = SettlementPanel::MeasureUnlock(c.progress, c.count);
        EXPECT_EQ(step.percentText, c.text);
        EXPECT_EQ(step.complete, c.complete);
    }
}

}  // namespace screentest
