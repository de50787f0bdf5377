// The home screen: its tune, its analytics, the hearts, the extra-heart
// reward, the free song and the start of a run.

#include "MainScreenFixture.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"

namespace screentest {

using DemoLogic::UiMainPanel;
using DemoLogic::UiMainPanelParm;

// Opens the main screen directly with chosen parameters, where the guide tests go through the
// guide state.
class MainPanelTest : public ScreenFixture {
  protected:
    // Takes the pointer as it is, so a test can pass null to open the screen without a parameter.
    UiMainPanel* Open(std::shared_ptr<UiMainPanelParm> parm) {
        UiMainPanel* p = ui()->OpenPanel<UiMainPanel>(std::move(parm));
        Frames(2);
        return p;
    }
    UiMainPanel* Open(int isComplete, bool rootOpen, bool needGold) {
        return Open(std::make_shared<UiMainPanelParm>(isComplete, rootOpen, needGold));
    }
    // Runs a frame after closing, so the next open in a loop starts from a screen that has
    // finished going away.
    void CloseMain(UiMainPanel* p) {
        p->Close();
        Frames(1);
    }
};

TEST_F(MainPanelTest, EveryOpenLogsShowHomeAndPicksItsTune) {
    struct Case {
        const char* what;
        std::shared_ptr<UiMainPanelParm> parm;
        int tune;
    };
    // The order matters, as each case starts from the tune the last one left: 0 sets 1001, 1 sets
    // 1002, the first -1 flips to 1001, the second flips back to 1002, and null leaves 1002.
    // Moving a row changes what the later ones should expect.
    const Case cases[] = {
        {"0 picks 1001", std::make_shared<UiMainPanelParm>(0, true, false), 1001},
        {"1 picks 1002", std::make_shared<UiMainPanelParm>(1, true, false), 1002},
        {"-1 toggles to 1001", std::make_shared<UiMainPanelParm>(-1, true, false), 1001},
        {"-1 again toggles back", std::make_shared<UiMainPanelParm>(-1, true, false), 1002},
        {"no parameter keeps it", nullptr, 1002},
    };
    int opens = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiMainPanel* p = Open(c.parm);
        ++opens;
        ASSERT_TRUE(IsOpen(p));
        EXPECT_EQ(game()->UiMainPanelCurBgmId, c.tune);
        // Tune 1001 gives "Audio/1001". Exactly one loop must play under that path while the
        // screen is open, so a tune started twice fails as well as one not started.
        const std::string path = "Audio/" + std::to_string(c.tune);
        EXPECT_EQ(game()->UiMainPanelBgmPath, path);
        EXPECT_EQ(LoopsOf(path), 1);
        // The events are never cleared inside the loop, so the total has to equal the number of
        // opens so far. An open that logged twice, or not at all, would put it off by one.
        EXPECT_EQ(static_cast<int>(Events("Show_Home").size()), opens);
        EXPECT_EQ(Events("Show_Home").back(), "");
        CloseMain(p);
        EXPECT_FALSE(IsOpen(p));
        EXPECT_EQ(LoopsOf(path), 0) << "the tune plays only while the screen is open";
    }
}

TEST_F(MainPanelTest, ShowsTheSongTheCoinsAndTheBackground) {
    player()->OnAddCoin(1234567);
    UiMainPanel* p = Open(0, true, false);
    auto* c = p->CtrlView();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->CurMusicNameText->text, game()->CurPlayMusicData().name);
    EXPECT_EQ(c->CoinNumText->text, DemoLogic::Tools::SplitNumber(1234567));
    // Added while the screen is open, so the text has to follow the change without a new open.
    player()->OnAddCoin(1);
    EXPECT_EQ(c->CoinNumText->text, DemoLogic::Tools::SplitNumber(1234568));
    EXPECT_FALSE(Shown(c->StartGameBtn)) << "only the gesture starts a run";
    EXPECT_TRUE(Shown(DemoLogic::GameRoot::Instance()->BgGameObject));
    ASSERT_TRUE(p->FreeSong());
    EXPECT_EQ(c->FreeSongName->text, p->FreeSong()->name);
}

TEST_F(MainPanelTest, TheSpeechBubblesPopOutWithTheirTextsAlreadyInToTheirTemplatesScale) {
    UiMainPanel* p = Open(0, true, false);
    auto* c = p->CtrlView();
    ASSERT_TRUE(c);
    // Long enough for the pop to end, so the scales read next are the resting ones that the later
    // opens must reach again.
    Seconds(0.6f);
    // The template draws both bubbles smaller than their rects.
    const float restLf = c->Rect_Dialog_Lf->localScale().x;
    const float restRt = c->Rect_Dialog_Rt->localScale().x;
    EXPECT_LT(restLf, 1);
    EXPECT_LT(restRt, 1);
    CloseMain(p);

    // Opened again while it still pops, and once more: the same resting sizes.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        // Opened directly with a single frame, one fewer than Open() runs, to catch the bubbles
        // early in their growth.
        p = ui()->OpenPanel<UiMainPanel>(std::make_shared<UiMainPanelParm>(0, true, false));
        Frames(1);
        for (engine::Text* text : {c->Text_Dialog_Lf, c->Text_Dialog_Rt})
            EXPECT_TRUE(Shown(text)) << "shown while its bubble grows";
        // Still below the resting scale after one frame, while the size is already 700 by 450: the
        // pop changes only the scale, so the lines of text do not break anew as it grows.
        EXPECT_LT(c->Rect_Dialog_Lf->localScale().x, restLf);
        EXPECT_EQ(c->Rect_Dialog_Lf->sizeDelta(), (engine::Vector2{700, 450}))
            << "the text lays out at its final size";
        if (open == 0) {
            // Closes in the middle of the pop. If the panel took its resting scale from the bubble
            // on each open, the second round would start from this half-grown one and come to rest
            // too small.
            CloseMain(p);
            continue;
        }
        Seconds(0.6f);
        EXPECT_FLOAT_EQ(c->Rect_Dialog_Lf->localScale().x, restLf);
        EXPECT_FLOAT_EQ(c->Rect_Dialog_Rt->localScale().x, restRt);
    }
}

// Bought hearts wait for the run that uses them, whatever screen comes between.
TEST_F(MainPanelTest, BoughtHeartsAreKeptUntilARunUsesThem) {
    game()->AddTwoHeart();
    ASSERT_EQ(game()->Heart(), kDefaultLife + 2);
    // Opens once with rootOpen set and needGold clear, then the other way round, as neither way of
    // entering may reset the two bought hearts.
    for (const bool rootOpen : {true, false}) {
        UiMainPanel* p = Open(0, rootOpen, !rootOpen);
        EXPECT_EQ(game()->Heart(), kDefaultLife + 2) << rootOpen;
        EXPECT_TRUE(Shown(p->CtrlView()->Image_HeartList));
        EXPECT_FALSE(Shown(p->CtrlView()->AddHeartBtn));
        CloseMain(p);
    }
    game()->UseBoughtHearts();
    // After UseBoughtHearts the next open is back to the default count, so the hearts survive
    // opens but not a run.
    Open(0, false, true);
    EXPECT_EQ(game()->Heart(), kDefaultLife) << "a run used them";
}

TEST_F(MainPanelTest, RewardedAdGivesTwoExtraHearts) {
    UiMainPanel* p = Open(0, false, true);
    Seconds(1.5f);  // the native "Home" advertisement and the slide-in
    auto* c = p->CtrlView();
    EXPECT_FALSE(Shown(c->Image_HeartList));
    // The click is logged at once with the current song's id, but the count must not change yet:
    // the reward hangs on the ad being watched to its end.
    Click(c->AddHeartBtn);
    ASSERT_EQ(Events("Click_reward_life").size(), 1u);
    EXPECT_EQ(Param(Events("Click_reward_life")[0], "song_id"),
              std::to_string(game()->CurPlayMusicData().id));
    EXPECT_EQ(game()->Heart(), kDefaultLife) << "nothing before the ad is watched";
    // The ad's full length plus 0.2 seconds, to leave a few frames for the reward to arrive and
    // the hearts to be redrawn.
    Seconds(static_cast<float>(kAdSeconds) + 0.2f);

    EXPECT_EQ(game()->Heart(), kDefaultLife + 2);
    EXPECT_TRUE(Shown(c->Image_HeartList));
    EXPECT_FALSE(Shown(c->AddHeartBtn));
    // Three default hearts and the two from the ad make five, and each needs both its icon and its
    // background shown.
    ASSERT_EQ(c->HeartList.size(), 5u);
    for (std::size_t i = 0; i < c->HeartList.size(); ++i)
        EXPECT_TRUE(Shown(c->HeartList[i]) && Shown(c->HeartBgList[i])) << i;

}

TEST_F(MainPanelTest, TheStartGestureClosesTheScreenBeforeTheRunStarts) {
    std::vector<int> starts;
    // Starts as true so that only a start seen with the screen already closed can turn it false; a
    // handler that never ran would not pass by accident.
    bool openAtStart = true;
    UiMainPanel* p = Open(0, true, false);
    DemoLogic::EventManager::OnGameStart.AddEventHandler(engine::Action<int>([&](int s) {
        starts.push_back(s);
        openAtStart = IsOpen(p);
    }));

    // With a run in progress the gesture must neither start another nor close the screen.
    DemoLogic::GameRoot::Instance()->GameBegin = true;
    DemoLogic::EventManager::OnStartGesture.BroadCastEvent();
    Frames(1);
    EXPECT_TRUE(starts.empty()) << "no second run while one is in progress";
    EXPECT_TRUE(IsOpen(p));

    // Only the flag differs from the attempt above, so the start that follows shows that the flag
    // alone held it back.
    DemoLogic::GameRoot::Instance()->GameBegin = false;
    DemoLogic::EventManager::OnStartGesture.BroadCastEvent();
    Frames(1);
    ASSERT_EQ(starts, std::vector<int>{0});
    EXPECT_FALSE(openAtStart);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(Events("Click_ToPlay").size(), 1u);

    DemoLogic::EventManager::OnStartGesture.BroadCastEvent();
    EXPECT_EQ(starts.size(), 1u) << "a closed screen no longer listens";
}

TEST_F(MainPanelTest, FreeSongLoadsAndBecomesTheCurrentSong) {
    UiMainPanel* p = Open(0, true, false);
    ASSERT_TRUE(p->FreeSong());
    // A copy, because the offer may change once this song has become the current one, and the
    // checks below still need its id and name.
    const DemoLogic::MusicData free = *p->FreeSong();
    // If the offer were the current song already, the click would do nothing and the test would
    // prove nothing.
    ASSERT_NE(player()->CurMusicData()->name, free.name);
    const int tune = game()->UiMainPanelCurBgmId;

    Click(p->CtrlView()->FreeSongBtn);
    ASSERT_EQ(Events("Click_free_song").size(), 1u);
    EXPECT_EQ(Param(Events("Click_free_song")[0], "song_id"), std::to_string(free.id));
    ASSERT_TRUE(ui()->GetPanel<DemoLogic::LoadingMusicPanel>());
    // Time for the loading panel to finish and close and for the main screen to come back.
    Seconds(3);

    EXPECT_FALSE(IsOpen(ui()->GetPanel<DemoLogic::LoadingMusicPanel>()));
    EXPECT_EQ(player()->CurMusicData()->id, free.id);
    EXPECT_EQ(game()->CurPlayMusicData().id, free.id);
    EXPECT_TRUE(IsOpen(p)) << "the screen comes back with the song";
    EXPECT_EQ(p->CtrlView()->CurMusicNameText->text, free.name);
    EXPECT_NE(game()->UiMainPanelCurBgmId, tune) << "reopened with -1: the other tune";

    // The offer is the current song now: pressing it again does nothing.
    p->UpdateFreeSong();
    // UpdateFreeSong may offer another song, and a click on that one would rightly load it. The
    // button is therefore pressed only when the offer is still the song just loaded, and the count
    // of one is the click from before.
    if (p->FreeSong() && p->FreeSong()->name == free.name) {
        Click(p->CtrlView()->FreeSongBtn);
        EXPECT_EQ(Events("Click_free_song").size(), 1u);
    }
}

// The same screen with no ad ready, to follow the heart button down its failing path.
class MainPanelNoAdsTest : public NoAdsScreenFixture {};

TEST_F(MainPanelNoAdsTest, NoRewardedAdOpensTheNetworkErrorPopUp) {
    UiMainPanel* p =
        ui()->OpenPanel<UiMainPanel>(std::make_shared<UiMainPanelParm>(0, false, true));
    Seconds(1);
    Click(p->CtrlView()->AddHeartBtn);
    Frames(2);
    // The click is logged even though no ad can play. The pop-up is the only result: the hearts
    // stay at the default and the button stays for another try.
    EXPECT_EQ(Events("Click_reward_life").size(), 1u);
    EXPECT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::NetworkErrorPanel>()));
    EXPECT_EQ(game()->Heart(), kDefaultLife);
    EXPECT_TRUE(Shown(p->CtrlView()->AddHeartBtn));
}

}  // namespace screentest
