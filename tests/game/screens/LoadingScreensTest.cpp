/*
 * Drives the loading screen, the song loading pop-up and the network error pop-up through the
 * events and buttons the game uses, and checks their text, animation and closing. Each fixture
 * opens its panel, runs a frame so that the template loads, and keeps the panel's control object
 * for reading widgets. Broadcasts change the text at once, while bars and scales move over the
 * following frames, so the tests step time to just before and just after a change is due. Callback
 * counters and the console record show that each close happens once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadingScreenFixture.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/Loading/LoadingPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"

namespace loadingtest {
namespace {

using DemoLogic::EventManager;
using DemoLogic::LoadingMusicPanel;
using DemoLogic::LoadingMusicPanelCtrl;
using DemoLogic::LoadingPanel;
using DemoLogic::LoadingPanelCtrl;
using DemoLogic::NetworkErrorPanel;
using DemoLogic::NetworkErrorPanelCtrl;

class LoadingPanelTest : public LoadingScreenFixture {
  protected:
    // The two callbacks count into opens and closes. The cast gives null if the control object is
    // missing or of another type, so tests assert ctrl before they use BarWidth or Label.
    LoadingPanel* Open() {
        auto* p = OpenLoaded<LoadingPanel>(std::make_shared<DemoLogic::LoadingPanelParm>(
            engine::Action<>([this] { ++opens; }), engine::Action<>([this] { ++closes; })));
        ctrl = dynamic_cast<LoadingPanelCtrl*>(p->CtrlBase());
        return p;
    }
    // The loading bar grows by its width. The song pop-up's bar uses fillAmount instead.
    float BarWidth() const { return engine::RectTransform::Of(ctrl->ProgressImage)->sizeDelta().x; }
    const std::string& Label() const { return ctrl->ProgressNum->text; }

    LoadingPanelCtrl* ctrl = nullptr;
    int opens = 0;
    int closes = 0;
};

TEST_F(LoadingPanelTest, ProgressGrowsTheBarAndTheFinishClosesTheScreen) {
    LoadingPanel* p = Open();
    ASSERT_NE(ctrl, nullptr) << Logged();
    EXPECT_TRUE(IsOpen(p));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(ConsoleCount("===ShowBannerView===LoadingPanel===OnOpen==="), 1);
    EXPECT_EQ(BarWidth(), 0);

    struct Step {
        float progress;
        const char* text;
    };
    // Progress values are totals, not increments: 0.5 means half done, whatever came before.
    for (const Step s : {Step{0.25f, "25.00%"}, Step{0.5f, "50.00%"}, Step{0.75f, "75.00%"},
                         Step{1.0f, "100.00%"}}) {
        SCOPED_TRACE(s.text);
        EventManager::OnLoadProgressNotity.BroadCastEvent(s.progress);
        EXPECT_EQ(p->ProgressText(), s.text);
        // After 0.6 s the bar must be on its way but not there. For the 0.5 step it started at a
        // quarter of kBarWidth and now has to lie between a quarter and a half.
        Seconds(0.6f);
        EXPECT_GT(BarWidth(), 0.5f * s.progress * LoadingPanel::kBarWidth);
        EXPECT_LT(BarWidth(), s.progress * LoadingPanel::kBarWidth);
        // Runs the rest of kProgressSeconds, so the bar has settled before the next step starts
        // from it.
        Seconds(LoadingPanel::kProgressSeconds - 0.6f);
        EXPECT_NEAR(BarWidth(), s.progress * LoadingPanel::kBarWidth, 0.5f);
        // The number of dots in the label changes with time, so only its end and its beginning are
        // compared.
        EXPECT_EQ(Label().substr(Label().size() - std::string(s.text).size()), s.text);
        EXPECT_EQ(Label().rfind("Loading.", 0), 0u);
    }
    // Reaching 100% does not close the screen. It waits for the finish event.
    EXPECT_EQ(closes, 0);

    EventManager::OnLoadingFinishNotity.BroadCastEvent();
    // The finish takes about half a second: 24 frames in, the panel is still open, and after 9
    // more, at 0.55 s, it has closed.
    Seconds(0.4f);
    EXPECT_TRUE(IsOpen(p));
    Seconds(0.15f);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ConsoleCount("===HideBannerView===LoadingPanel===Close==="), 1);
    EXPECT_EQ(panelOps, (std::vector<std::string>{"LoadingPanel open", "LoadingPanel close"}));

    // Closed: the dots stop and the screen hears no more progress.
    EXPECT_EQ(DemoLogic::TimeMgr::Instance()->TaskCount(), 0u);
    const std::string label = Label();
    EventManager::OnLoadProgressNotity.BroadCastEvent(0.5f);
    EventManager::OnLoadingFinishNotity.BroadCastEvent();
    // One second is longer than a finish takes, so a handler still listening would have changed
    // the label or closes by now.
    Seconds(1);
    EXPECT_EQ(Label(), label);
    EXPECT_EQ(closes, 1);
}

// A finish right after the last progress completes the bar from where it is.
TEST_F(LoadingPanelTest, FinishOverARunningProgressFillsTheBarInHalfASecond) {
    Open();
    ASSERT_NE(ctrl, nullptr);
    EventManager::OnLoadProgressNotity.BroadCastEvent(1.0f);
    EventManager::OnLoadingFinishNotity.BroadCastEvent();
    // No frame runs between the two events, so the bar starts from zero. A normal progress run is
    // still short of its target after 0.6 s, so a full bar at 0.55 s shows that the finish took
    // over.
    Seconds(0.55f);
    EXPECT_EQ(BarWidth(), LoadingPanel::kBarWidth);
    EXPECT_EQ(closes, 1);
}

TEST_F(LoadingPanelTest, DotsRunFromTwoToSevenThenStartAgainAtOne) {
    Open();
    ASSERT_NE(ctrl, nullptr);
    std::vector<size_t> dots;
    std::string last = Label();
    // Stops after 60 frames, so a label that no longer changes makes the comparison fail instead
    // of hanging the test.
    for (int i = 0; i < 60 && dots.size() < 8; ++i) {
        Frame();
        // Only changes are recorded, so the test fixes the order of the dot counts but not the
        // number of frames each one lasts.
        if (Label() == last)
            continue;
        last = Label();
        // "Loading" has 7 letters, so the dots begin at index 7. In "Loading...5%" the first other
        // character is at index 10, which gives 3 dots. If nothing follows the dots, the search
        // finds nothing and the length minus 7 is used.
        dots.push_back(last.find_first_not_of('.', 7) == std::string::npos
                           ? last.size() - 7
                           : last.find_first_not_of('.', 7) - 7);
    }
    // The label already shows one dot when it is first read, so the first change gives 2. After 7
    // the count wraps to 1, not to 0.
    EXPECT_EQ(dots, (std::vector<size_t>{2, 3, 4, 5, 6, 7, 1, 2}));
}

class LoadingMusicPanelTest : public LoadingScreenFixture {
  protected:
    // Show opens the panel and passes the callbacks on. The extra frame lets the template load
    // before the control object is fetched.
    LoadingMusicPanel* Open(const std::string& name) {
        auto* p = LoadingMusicPanel::Show(name, engine::Action<>([this] { ++opens; }),
                                          engine::Action<>([this] { ++closes; }));
        Frame();
        ctrl = dynamic_cast<LoadingMusicPanelCtrl*>(p->CtrlBase());
        return p;
    }
    float Scale() const { return ctrl->Rect_Panel->localScale().x; }

    LoadingMusicPanelCtrl* ctrl = nullptr;
    int opens = 0;
    int closes = 0;
};

TEST_F(LoadingMusicPanelTest, TwoHalvesCloseThePopUpAtTheSecond) {
    LoadingMusicPanel* p = Open("Purr Parade");
    ASSERT_NE(ctrl, nullptr) << Logged();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(ctrl->MusicNameText->text, "Purr Parade");
    // The starting text is a plain "0%", without the two decimals that later progress has.
    EXPECT_EQ(ctrl->ProgressNumText->text, "0%");
    EXPECT_EQ(ctrl->ProgressBarImage->fillAmount, 0);
    EXPECT_LT(Scale(), 0.5f);  // popping in
    Seconds(LoadingMusicPanel::kPopSeconds);
    EXPECT_NEAR(Scale(), 1, 1e-4);

    // These values are added up, unlike those of the loading screen: the first half shows 50.00%
    // and the second brings the total to 1.
    EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(0.5f);
    EXPECT_EQ(ctrl->ProgressNumText->text, "50.00%");
    EXPECT_EQ(ctrl->ProgressBarImage->fillAmount, 0.5f);
    EXPECT_TRUE(IsOpen(p));

    EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(0.5f);
    // A full total shows "99%" while the bar is still filling, and from here on the panel is
    // closing.
    EXPECT_EQ(ctrl->ProgressNumText->text, "99%");
    // Further news while it closes changes nothing.
    EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(1.0f);
    // 27 frames in, the bar is still running. Six more take it to 0.55 s, past the half second,
    // where it is full and the close callback has fired.
    Seconds(0.45f);
    EXPECT_EQ(closes, 0);
    Seconds(0.1f);
    EXPECT_EQ(ctrl->ProgressBarImage->fillAmount, 1);
    EXPECT_EQ(closes, 1);
    // The callback comes when the bar is full, before the shrink, so the panel still counts as
    // open for another kPopSeconds.
    EXPECT_TRUE(IsOpen(p));
    Seconds(LoadingMusicPanel::kPopSeconds);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(panelOps,
              (std::vector<std::string>{"LoadingMusicPanel open", "LoadingMusicPanel close"}));
}

// Every song load counts from nothing: one increment of a half shows 50%
// again instead of closing on what the last load reached.
TEST_F(LoadingMusicPanelTest, ASecondSongStartsFromNothing) {
    Open("One");
    ASSERT_NE(ctrl, nullptr);
    EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(1.0f);
    // Gives the first song time to fill the bar and shrink away before the second one opens.
    Seconds(1);
    LoadingMusicPanel* p = Open("Two");
    EXPECT_EQ(ctrl->MusicNameText->text, "Two");
    // Were the total of 1 from the first song kept, this half would take it past full and close
    // the pop-up instead of showing 50.00%.
    EventManager::OnLoadingMusicProgressAddNotity.BroadCastEvent(0.5f);
    EXPECT_EQ(ctrl->ProgressNumText->text, "50.00%");
    EXPECT_TRUE(IsOpen(p));
    EXPECT_EQ(opens, 2);
}

class NetworkErrorPanelTest : public LoadingScreenFixture {
  protected:
    // May be called while the panel is open. Show then returns it again without a second open
    // notice, as the panelOps check in the first test confirms.
    NetworkErrorPanel* Open() {
        auto* p = NetworkErrorPanel::Show();
        Frame();
        ctrl = dynamic_cast<NetworkErrorPanelCtrl*>(p->CtrlBase());
        return p;
    }
    float Scale() const { return ctrl->Rect_Panel->localScale().x; }

    NetworkErrorPanelCtrl* ctrl = nullptr;
};

TEST_F(NetworkErrorPanelTest, TheButtonShrinksThePopUpAwayOnce) {
    NetworkErrorPanel* p = Open();
    ASSERT_NE(ctrl, nullptr) << Logged();
    // Drawn above whatever screen opens after it.
    EXPECT_EQ(p->SortingOrder(), DemoLogic::UIManager::ShowTopOrder);
    EXPECT_EQ(ConsoleCount("===ShowBannerView===NetworkErrorPanel===OnOpen==="), 1);
    Open();  // opened again while open: still one listener
    Seconds(NetworkErrorPanel::kPopSeconds);
    EXPECT_NEAR(Scale(), 1, 1e-4);

    // Three requests to close follow each other without a frame between them. The first starts the
    // shrink, and the others must neither restart it nor log the banner line again.
    ctrl->SureBtn->onClick();
    ctrl->SureBtn->onClick();  // during the shrink
    p->Close();
    EXPECT_EQ(ConsoleCount("===HideBannerView===NetworkErrorPanel===Close==="), 1);
    // The console line is written when closing begins, but the panel stays open through the
    // shrink: still open after 9 frames, gone after 12 more.
    Seconds(0.15f);
    EXPECT_TRUE(IsOpen(p));
    Seconds(0.2f);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(ConsoleCount("===HideBannerView===NetworkErrorPanel===Close==="), 1);
    EXPECT_EQ(panelOps,
              (std::vector<std::string>{"NetworkErrorPanel open", "NetworkErrorPanel close"}));
}

TEST_F(NetworkErrorPanelTest, NaturalScaleSurvivesACloseDuringThePopIn) {
    NetworkErrorPanel* p = Open();
    ASSERT_NE(ctrl, nullptr);
    // Stops the pop-in after 6 frames, while the scale is below 1. That unfinished scale must not
    // be taken for the natural one.
    Seconds(0.1f);
    EXPECT_LT(Scale(), 1);
    p->Close();
    Seconds(0.1f);
    // Reopens during the shrink. If the panel measured itself now, it would settle at a reduced
    // size from here on.
    Open();
    EXPECT_TRUE(IsOpen(p));
    Seconds(NetworkErrorPanel::kPopSeconds + 0.1f);
    EXPECT_NEAR(Scale(), 1, 1e-4);
    EXPECT_EQ(p->NaturalScale().x, 1);
    // The shrink that was running when it reopened does not close it later.
    Seconds(1);
    EXPECT_TRUE(IsOpen(p));
}

}  // namespace
}  // namespace loadingtest
