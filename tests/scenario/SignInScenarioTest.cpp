// The daily sign-in across starts, with --today moving the date: one claim a
// day, the sign button only while today's reward is open, the next day's offer
// and, after four claims, the cat day.

#include <algorithm>
#include <string>
#include <utility>

#include "ScriptedFixture.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/Sign/SignItem.h"
#include "screens/Sign/SignPanel.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace scripted {
namespace {

using DemoLogic::SignPanel;
using DemoLogic::UiMainPanel;
using DemoLogic::UIManager;

// Each test writes song 1 with this single entry; the checks concern the sign-in, not how the song
// plays.
const json kOneFood = json::array({Food(1, 0, 1000, 1)});

// Reads the panels that remain after Play returns. A button under a hidden parent counts as not
// shown, and so does a main panel that was never made.
bool SignButtonShown() {
    auto* home = UIManager::Instance()->GetPanel<UiMainPanel>();
    return home && home->CtrlView()->SignBtn->gameObject()->activeInHierarchy();
}

TEST_F(ScriptedRun, TheDailyRewardIsClaimedOnceADayAndTheNextDayOffersTheNext) {
    WriteContent({{1, kOneFood}});
    // Starting from zero coins makes each later balance the exact sum of the rewards claimed so
    // far: 500, 1500, 3000, 5000.
    ReturningPlayer(1, [](json& save) { save["Coin"] = 0; });
    const json claim = json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SignBtn"}, {"waitPanel": "SignPanel"}, {"wait": 0.5},
        {"tap": "SignPanel/Btn_Claim"}, {"waitPanel": "SignPanel", "closed": true},
        {"wait": 0.5}, {"quit": true}])");
    // Only looks at the main screen: on a second start the same day there is no sign button to
    // tap.
    const json look = json::parse(R"([{"waitPanel": "UiMainPanel"}, {"wait": 1}, {"quit": true}])");

    // The day comes first in these dates, so 01-06 and 02-06 are neighbours. The value must be set
    // before the Play it applies to.
    today = "01-06-2026";
    ASSERT_EQ(Play(claim), 0);
    EXPECT_FALSE(SignButtonShown()) << "hidden once today's reward is taken";
    json save = Save();
    EXPECT_EQ(save["Coin"], 500);
    EXPECT_EQ(save["signDay"], 1);
    EXPECT_EQ(save["getSignReward"], 1);
    EXPECT_EQ(save["lastLoginDay"], "01-06-2026");

    // The save carries over between the runs of a test, so this start finds getSignReward already
    // 1 for the same date and must not reset it.
    ASSERT_EQ(Play(look), 0);
    EXPECT_FALSE(SignButtonShown()) << "a second start the same day offers nothing";
    EXPECT_EQ(Save()["getSignReward"], 1);

    today = "02-06-2026";
    ASSERT_EQ(Play(claim), 0);
    save = Save();
    EXPECT_EQ(save["Coin"], 500 + 1000) << "day 2";
    EXPECT_EQ(save["signDay"], 2);
    EXPECT_EQ(save["lastLoginDay"], "02-06-2026");

    // Days 3 and 4, then the fifth date offers the cat.
    int coins = 500 + 1000;
    // The same script claims both days: 1500 + 1500 makes 3000, then + 2000 makes 5000.
    for (const auto& [date, pay] : {std::pair{"03-06-2026", 1500}, std::pair{"04-06-2026", 2000}}) {
        SCOPED_TRACE(date);
        today = date;
        ASSERT_EQ(Play(claim), 0);
        coins += pay;
        EXPECT_EQ(Save()["Coin"], coins);
    }
    today = "05-06-2026";
    // Opens the sign-in but claims nothing, so the panel is still there to inspect and signDay
    // stays 4.
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SignBtn"}, {"waitPanel": "SignPanel"}, {"wait": 0.5},
        {"quit": true}])")),
              0);
    auto* sign = UIManager::Instance()->GetPanel<SignPanel>();
    ASSERT_TRUE(sign && sign->CtrlView());
    // The index counts from zero: four claims made means index 4, the fifth reward, which is also
    // the last item of the list.
    EXPECT_EQ(sign->CurrentIndex(), 4);
    EXPECT_TRUE(sign->CtrlView()->Btn_GetActor->gameObject()->activeSelf());
    EXPECT_FALSE(sign->CtrlView()->Btn_Claim->gameObject()->activeSelf());
    EXPECT_EQ(sign->CtrlView()->signItemList.back()->Text_ActorName->text, "Siamese");
    EXPECT_EQ(Save()["signDay"], 4);
}

TEST_F(ScriptedRun, TheFifthDayWinsTheCatEscClosesAndTheAdClaimWithoutAdsSaysSo) {
    WriteContent({{1, kOneFood}});
    // Four saved claims lead straight to the cat day without playing the days before it.
    ReturningPlayer(1, [](json& save) { save["signDay"] = 4; });
    today = "03-06-2026";
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SignBtn"}, {"waitPanel": "SignPanel"}, {"wait": 0.5},
        {"tap": "SignPanel/Btn_GetActor"}, {"wait": 0.5},
        {"key": "back"}, {"waitPanel": "SignPanel", "closed": true}, {"wait": 0.5},
        {"quit": true}])")),
              0);
    EXPECT_EQ(PanelOps("SignPanel", "close").size(), 1u) << "the cat day stays open until Esc";
    json save = Save();
    // Claiming the cat puts its skin in use at once, besides moving signDay from 4 to 5.
    EXPECT_EQ(save["curUsingActorSkinId_Lf"], 5008);
    EXPECT_EQ(save["signDay"], 5);

    today = "04-06-2026";
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"tap": "UiMainPanel/SignBtn"}, {"waitPanel": "SignPanel"}, {"wait": 0.5},
        {"tap": "SignPanel/Btn_AdClaim"}, {"waitPanel": "NetworkErrorPanel"},
        {"wait": 0.5}, {"quit": true}])")),
              0);
    auto* sign = UIManager::Instance()->GetPanel<SignPanel>();
    // Five claims wrap round to index 0, while the saved signDay keeps its 5.
    EXPECT_EQ(sign->CurrentIndex(), 0) << "a new cycle";
    // Without an advertisement the tap earns nothing, so the count does not move to 6.
    EXPECT_EQ(Save()["signDay"], 5);
}

// Back from the store the main screen offers the sign-in once its native ad
// closes; a song started under the ad keeps the sign-in from opening over it.
TEST_F(ScriptedRun, TheSignInOpensOnlyOverTheMainScreen) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1);
    today = "01-06-2026";
    // The gesture comes 0.3 s after the main screen is back, well inside the 2 s ad; the 4 s wait
    // then outlasts the ad, so it closes over a running song.
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"tap": "UiMainPanel/StoreBtn"},
        {"waitPanel": "StorePanel"}, {"wait": 0.5}, {"tap": "StorePanel/CloseBtn"},
        {"waitPanel": "UiMainPanel"}, {"wait": 0.3}, {"gesture": "start"},
        {"waitPanel": "PlayingPanel"}, {"wait": 4}, {"quit": true}])"),
                   {.adsReady = true, .adSeconds = 2, .adsVisible = true}),
              0);
    // Without this check the next one would also pass in a run where the ad never closed and
    // nothing could have offered the sign-in.
    EXPECT_TRUE(std::find(logs.begin(), logs.end(), "====HostCallback:Orvane_NATIVE_CLOSE") !=
                logs.end())
        << "the ad closed during the run";
    EXPECT_TRUE(PanelOps("SignPanel", "open").empty());
}

}  // namespace
}  // namespace scripted
