// The first-play guide: its page for each guide state, the gesture on the
// play page only, and the song-list and store pages leading on.

#include "MainScreenFixture.h"
#include "gameplay/CheckStartInput.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Main/UiMainPanel.h"

namespace screentest {

using DemoLogic::GuidePanel;
using DemoLogic::UiMainPanel;
using DemoLogic::UiMainPanelParm;

// Adds a recorder for run starts to the screen fixture. Each OnGameStart broadcast appends its
// state to `starts`, so a test can check both how many runs began and with which state.
class GuidePanelTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        DemoLogic::EventManager::OnGameStart.AddEventHandler(
            engine::Action<int>([this](int state) { starts.push_back(state); }));
    }
    /// The main screen as the results screen's home button opens it; at
    /// guide states 2 to 4 it brings the guide.
    UiMainPanel* OpenHome() {
        UiMainPanel* home =
            ui()->OpenPanel<UiMainPanel>(std::make_shared<UiMainPanelParm>(1, false, true));
        // Half a second gives the main screen time to act on the guide state, by bringing up the
        // guide or closing itself, before a test looks at either.
        Seconds(0.5f);
        return home;
    }
    // Looked up afresh on each call, because in most of these tests the main screen opens the
    // guide and the test holds no pointer to it.
    GuidePanel* Guide() const { return ui()->GetPanel<GuidePanel>(); }
    /// Both thumbs slide at once, as on a phone.
    void Gesture() {
        // Both touches are injected before the frame runs, so the game sees two fingers in the
        // same frame. Each then moves 50 along y, from 600 to 650, with x unchanged, and the frame
        // in between lets the move be seen before the release.
        engine::Input::InjectTouchDown(0, {200, 600});
        engine::Input::InjectTouchDown(1, {800, 600});
        Frames(1);
        engine::Input::InjectTouchMove(0, {200, 650});
        engine::Input::InjectTouchMove(1, {800, 650});
        Frames(1);
        engine::Input::InjectTouchUp(0, {200, 650});
        engine::Input::InjectTouchUp(1, {800, 650});
        Frames(2);
    }
    // One entry for each OnGameStart, in order; empty means that no run has started.
    std::vector<int> starts;
};

TEST_F(GuidePanelTest, EachStateShowsItsPageWithTheCurrentSong) {
    struct Case {
        int state;
        bool play, songs, store;
    };
    // States 1 and 3 share the play page, so the gesture watch must be on for both and off for 2
    // and 4.
    for (const Case c : {Case{1, true, false, false}, Case{2, false, true, false},
                         Case{3, true, false, false}, Case{4, false, false, true}}) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        player()->OnChangeGuideState(c.state);
        GuidePanel* guide = ui()->OpenPanel<GuidePanel>();
        Seconds(0.5f);
        ASSERT_TRUE(IsOpen(guide));
        const auto* w = guide->CtrlView();
        EXPECT_EQ(Shown(w->Panel_PlayGuide), c.play);
        EXPECT_EQ(Shown(w->Panel_MusicListGuide), c.songs);
        EXPECT_EQ(Shown(w->Panel_StoreGuide), c.store);
        EXPECT_FALSE(Shown(w->PlayBtn)) << "only the gesture starts";
        EXPECT_EQ(w->CurMusicNameText->text, game()->CurPlayMusicData().name);
        EXPECT_EQ(Shown(w->checkStartInput), c.play);
        // Closed at the end of each round so that the next state is shown by a fresh open and not
        // by a page left from the last one.
        guide->Close();
        Frames(1);
    }
}

TEST_F(GuidePanelTest, ThePlayPagesGestureClosesTheGuideThenStartsOneRun) {
    player()->OnChangeGuideState(1);
    GuidePanel* guide = ui()->OpenPanel<GuidePanel>();
    Seconds(0.5f);
    // GameBegin marks a run in progress. The event is sent directly here, which tests the guide's
    // own check without depending on how touches are handled during a run.
    DemoLogic::GameRoot::Instance()->GameBegin = true;
    DemoLogic::EventManager::OnStartGesture.BroadCastEvent();
    EXPECT_TRUE(IsOpen(guide)) << "not during a run";
    DemoLogic::GameRoot::Instance()->GameBegin = false;
    Gesture();
    EXPECT_FALSE(IsOpen(guide));
    // A single 0 covers both attempts: the broadcast during the run added nothing, and the real
    // gesture started exactly one run.
    EXPECT_EQ(starts, std::vector<int>{0});
}

TEST_F(GuidePanelTest, TheSongListPageOverTheMainScreenLeadsToTheSongList) {
    // It takes two visits. At state 1 opening the main screen only moves the state to 2 and shows
    // no guide; the next visit, at state 2, brings the song-list page.
    player()->OnChangeGuideState(1);
    UiMainPanel* home = OpenHome();
    EXPECT_EQ(player()->GuideState(), 2) << "the main screen takes the first step";
    EXPECT_FALSE(IsOpen(Guide()));
    home->Close();
    Frames(1);

    home = OpenHome();
    ASSERT_TRUE(IsOpen(Guide()));
    EXPECT_TRUE(Shown(Guide()->CtrlView()->Panel_MusicListGuide));
    EXPECT_FALSE(Shown(home->CtrlView()->StoreBtn));
    EXPECT_FALSE(Shown(home->CtrlView()->SignBtn));
    // The main screen's gesture watch lies beneath: thumbs start nothing here.
    Gesture();
    // Two watchers could react to the touches, the guide's and the main screen's beneath it. An
    // empty list shows that neither did, and the main screen must still be open for the click that
    // follows.
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(IsOpen(home));

    // The button closes the guide and the main screen together and moves the state from 2 to 3,
    // where the play page comes next.
    Click(Guide()->CtrlView()->MusicListBtn);
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(Guide()));
    EXPECT_FALSE(IsOpen(home));
    EXPECT_EQ(player()->GuideState(), 3);
}

TEST_F(GuidePanelTest, TheMainScreenGivesWayToThePlayPageAndStaysUnderTheStorePage) {
    struct Case {
        int state;
        bool homeStays;
    };
    // The two states part here: at 3 the main screen closes in favour of the play page, while at 4
    // it has to stay because the store page points at its store button.
    for (const Case c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        player()->OnChangeGuideState(c.state);
        UiMainPanel* home = OpenHome();
        EXPECT_EQ(IsOpen(home), c.homeStays);
        ASSERT_TRUE(IsOpen(Guide()));
        EXPECT_EQ(Shown(Guide()->CtrlView()->Panel_PlayGuide), c.state == 3);
        EXPECT_EQ(Shown(Guide()->CtrlView()->Panel_StoreGuide), c.state == 4);
        if (c.homeStays) {
            EXPECT_TRUE(Shown(home->CtrlView()->StoreBtn)) << "the button the page points at";
            EXPECT_FALSE(Shown(home->CtrlView()->SignBtn));
            Gesture();
            EXPECT_TRUE(starts.empty()) << "thumbs on the page start nothing";
        }
        Guide()->Close();
        // At state 3 the main screen is closed already, so it is closed here only when it stayed
        // open.
        if (IsOpen(home))
            home->Close();
        Frames(1);
    }
}

TEST_F(GuidePanelTest, TheStorePageEndsTheGuide) {
    player()->OnChangeGuideState(4);
    OpenHome();
    ASSERT_TRUE(IsOpen(Guide()));
    Click(Guide()->CtrlView()->StoreBtn);
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(Guide()));
    EXPECT_EQ(player()->GuideState(), 0);
    // The state is 0 now, so this second visit shows that the click ended the guide for good and
    // did not just close the page.
    UiMainPanel* home = OpenHome();
    EXPECT_TRUE(IsOpen(home));
    EXPECT_FALSE(IsOpen(Guide())) << "later opens show no guide";
}

TEST_F(GuidePanelTest, TheBackKeyGoesOnFromTheButtonPagesAndPassesOnThePlayPage) {
    struct Case {
        int state;
        bool taken;
        int next;
    };
    // Where the key is taken it acts like the page's own button: 2 goes on to 3, and 4 ends at 0.
    // On the play page OnBackKey returns false, the page stays open and the state stays 1.
    for (const Case c : {Case{1, false, 1}, Case{2, true, 3}, Case{4, true, 0}}) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        player()->OnChangeGuideState(c.state);
        GuidePanel* guide = ui()->OpenPanel<GuidePanel>();
        Seconds(0.5f);
        EXPECT_EQ(guide->OnBackKey(), c.taken);
        Seconds(0.5f);
        EXPECT_EQ(IsOpen(guide), !c.taken);
        EXPECT_EQ(player()->GuideState(), c.next);
        // Needed for state 1, whose page the back key leaves open; without it the next round would
        // start over an open guide.
        guide->Close();
        Frames(1);
    }
}

}  // namespace screentest
