// The rate-us and recommend pop-ups: the stars, the store page, the scale-out
// with its dead buttons, and who is asked to recommend the game.

#include "MainScreenFixture.h"
#include "screens/RateUs/RateUsPanel.h"
#include "screens/RateUs/RecommendPanel.h"
#include "screens/Settlement/SettlementPanel.h"

namespace screentest {

using DemoLogic::RateUsPanel;
using DemoLogic::RecommendPanel;

// Drives the rate-us and recommend pop-ups by taps and reads the result from the open state, the
// player's saved flags and the log, where opening a store page leaves a line. A test opens a
// pop-up through Pop, taps, then runs frames until the shrink has ended. The last test reaches the
// recommend pop-up the way a player does, through the results screen's no-thanks button. The log
// and the player's record last for a whole test, so loops must reset what they compare.
class RateUsPanelTest : public ScreenFixture {
  protected:
    template <class P>
    P* Pop() {
        P* p = ui()->OpenPanel<P>();
        Seconds(0.4f);  // scaled in
        return p;
    }
    // Counts log lines equal to the prefix plus the configured store address, so other links don't
    // count. The total runs from the last logs.clear(), not from the last tap.
    int StorePages() const {
        int n = 0;
        for (const auto& l : logs)
            n += l == "Application.OpenURL: " + sdk->settings().storeUrl;
        return n;
    }
    // Star 1 is index 0 of the list; at() throws for a number outside the row instead of tapping
    // nothing.
    void Star(RateUsPanel* p, int oneBased) { Click(p->CtrlView()->StarBtnList.at(oneBased - 1)); }
};

TEST_F(RateUsPanelTest, StarsFillUpToTheTappedOneAndOnlyThreeOrMoreLeadToTheStore) {
    struct Case {
        const char* what;
        std::vector<int> taps;
        int filled;
        bool store;
    };
    // Three stars is the threshold. In "five then two" the later tap lowers the row from five to
    // two, so the count at submit decides, not the highest star tapped.
    const Case cases[] = {
        {"no star", {}, 0, false},
        {"five then two", {5, 2}, 2, false},
        {"three", {3}, 3, true},
        {"one then five", {1, 5}, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round's submit left the flag at 1; without this reset the HasRated check
        // below would pass by itself.
        player()->m_PlayerData.hasRated = 0;
        logs.clear();
        RateUsPanel* p = Pop<RateUsPanel>();
        ASSERT_TRUE(p->CtrlView());
        EXPECT_EQ(p->FilledStars(), 0) << "every open starts empty";
        for (int t : c.taps)
            Star(p, t);
        EXPECT_EQ(p->FilledStars(), c.filled);
        Click(p->CtrlView()->RateBtn);
        EXPECT_EQ(StorePages(), c.store ? 1 : 0) << "the store page opens at once";
        EXPECT_TRUE(IsOpen(p)) << "then the pop-up shrinks away";
        EXPECT_EQ(player()->HasRated(), 1) << "whatever the count";
        Seconds(0.4f);
        EXPECT_FALSE(IsOpen(p));
    }
}

TEST_F(RateUsPanelTest, ButtonsAreDeadWhileThePopUpShrinks) {
    RateUsPanel* p = Pop<RateUsPanel>();
    p->Close();
    // Three frames are 0.05 s, well inside the shrink, so the pop-up is still open but already
    // closing.
    Frames(3);
    ASSERT_TRUE(IsOpen(p));
    p->OnStarBtn(nullptr);  // not through a tap: the listeners are gone
    const auto* events = DemoLogic::UIEvent::Get(p->CtrlView()->StarBtnList[0]->gameObject());
    EXPECT_FALSE(events->OnPointerClickrNotify);
    EXPECT_FALSE(
        DemoLogic::UIEvent::Get(p->CtrlView()->RateBtn->gameObject())->OnPointerClickrNotify);
    Seconds(0.4f);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(player()->HasRated(), 0) << "closing without submit rates nothing";
}

TEST_F(RateUsPanelTest, RecommendOpensTheStoreOnlyAfterItsScaleOut) {
    RecommendPanel* p = Pop<RecommendPanel>();
    Click(p->CtrlView()->RateBtn);
    EXPECT_EQ(StorePages(), 0);
    // Runs 13 frames, and the next wait 13 more. The page must open between the two checks, about
    // 0.22 s and 0.43 s after the tap.
    Seconds(0.2f);
    EXPECT_EQ(StorePages(), 0);
    Seconds(0.2f);
    EXPECT_EQ(StorePages(), 1);
    EXPECT_FALSE(IsOpen(p));

    // The second open must undo the shrink, so the scale is checked before the other button is
    // tried. The log is not cleared: the 1 expected below is still the page from the first half.
    p = Pop<RecommendPanel>();
    EXPECT_EQ(p->CtrlView()->Rect_Panel->localScale(), (engine::Vector3{1, 1, 1}));
    Click(p->CtrlView()->RemindLaterBtn);
    Seconds(0.4f);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(StorePages(), 1);
    EXPECT_EQ(player()->HasRated(), 0);
    EXPECT_EQ(player()->HasRecommend(), 0) << "the opener sets the flag, not the buttons";
}

// The results screen's no-thanks asks once, after the third win, and never a
// player who has rated.
TEST_F(RateUsPanelTest, NoThanksAsksForARecommendationOnceAfterTheThirdWin) {
    struct Visit {
        const char* what;
        int winsBefore;
        bool rated;
        bool asked;
    };
    // The rows depend on their order: the third win sets hasRecommend, and the fourth visit
    // expects that flag to be still set and no second question.
    const Visit visits[] = {
        {"second win", 1, false, false},
        {"third win", 2, false, true},
        {"fourth win, asked before", 3, false, false},
    };
    for (const auto& v : visits) {
        SCOPED_TRACE(v.what);
        // Opening the results of a completed run adds one win itself, so the count is set one
        // below the win that the row names.
        player()->m_PlayerData.winCount = v.winsBefore;
        auto* results = ui()->OpenPanel<DemoLogic::SettlementPanel>(
            std::make_shared<DemoLogic::SettlementPanelParm>(true));
        Seconds(static_cast<float>(kAdSeconds) + 3.5f);
        ASSERT_EQ(player()->WinCount(), v.winsBefore + 1);
        results->OnNoThanksBtn(nullptr);
        Seconds(0.5f);
        EXPECT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::UiMainPanel>()));
        EXPECT_EQ(IsOpen(ui()->GetPanel<RecommendPanel>()), v.asked);
        EXPECT_EQ(player()->HasRecommend(), v.winsBefore >= 2 ? 1 : 0);
        // On the first visit the pop-up has never been created and GetPanel may give null, which
        // IsOpen takes as closed.
        if (auto* r = ui()->GetPanel<RecommendPanel>(); IsOpen(r)) {
            EXPECT_GT(r->SortingOrder(), ui()->GetPanel<DemoLogic::UiMainPanel>()->SortingOrder());
            r->Close();
        }
        ui()->GetPanel<DemoLogic::UiMainPanel>()->Close();
        Seconds(0.5f);
    }

    // Clears the flag left by the third win, so that a 1 at the end could only come from a new
    // question.
    player()->m_PlayerData.hasRecommend = 0;
    player()->OnHasRated();
    auto* results = ui()->OpenPanel<DemoLogic::SettlementPanel>(
        std::make_shared<DemoLogic::SettlementPanelParm>(true));
    Seconds(static_cast<float>(kAdSeconds) + 3.5f);
    results->OnNoThanksBtn(nullptr);
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(ui()->GetPanel<RecommendPanel>())) << "a player who rated is never asked";
    EXPECT_EQ(player()->HasRecommend(), 0);
}

}  // namespace screentest
