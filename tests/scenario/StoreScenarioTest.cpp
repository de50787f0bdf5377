// The store in a whole game, as a script: from the main screen into the store,
// a cat skin and a food skin bought and put on, back home by the back key, and
// the next run wearing them.

#include <algorithm>
#include <string>

#include "ScriptedFixture.h"
#include "screens/Store/StorePanel.h"
#include "ui/UIManager.h"

namespace scripted {
namespace {

using DemoLogic::StorePanel;
using DemoLogic::UIManager;

const json kOneFood = json::array({Food(1, 0, 1000, 1)});

TEST_F(ScriptedRun, ARunAfterTheStoreWearsTheCatAndFoodPutOnThere) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1, [](json& save) {
        save["Coin"] = 2000;
        save["getSignReward"] = 1;  // no sign-in pop-up on the way home
    });

    std::string shownTab;
    onFrame = [&] {
        auto* ui = UIManager::Instance();
        StorePanel* store = ui ? ui->GetPanel<StorePanel>() : nullptr;
        if (store && ui->IsOpen(store) && store->CtrlView())
            shownTab = store->CtrlView()->SelectStoreText->text;
    };
    // Tuxedo costs 800 and is put on the left cat at once; the pie costs 600
    // and is only owned until its Use button. The back key leaves the store.
    const int code = Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"tap": "UiMainPanel/StoreBtn"},
        {"waitPanel": "StorePanel"}, {"wait": 1},
        {"tap": "StorePanel/ActorCommodityItem_5003/CoinBuyBtn"}, {"wait": 0.5},
        {"tap": "StorePanel/FoodListBtn"}, {"wait": 1},
        {"tap": "StorePanel/FoodCommodityItem_6002/CoinBuyBtn"}, {"wait": 0.3},
        {"tap": "StorePanel/FoodCommodityItem_6002/UseBtn"}, {"wait": 0.5},
        {"key": "back"}, {"waitPanel": "StorePanel", "closed": true},
        {"waitPanel": "UiMainPanel"}, {"wait": 1}, {"gesture": "start"},
        {"waitPanel": "PlayingPanel"}, {"wait": 1}, {"quit": true}])"),
                          {.autoplay = true});
    ASSERT_EQ(code, 0);
    EXPECT_EQ(shownTab, "Food Shop");

    EXPECT_EQ(Analytics("Show_Shop").size(), 1u);
    EXPECT_TRUE(Traced(R"("name":"OnChangeActorSkin","args":[5003,0])"));
    EXPECT_FALSE(Events("OnChangeFoodSkin").empty());
    EXPECT_TRUE(Traced(
        R"("event":"Click_ToPlay","params":{"song_id":1,"left_skin_id":5003,"right_skin_id":5002,"food_id":6002})"));

    const json save = Save();
    EXPECT_EQ(save["Coin"], 600);
    EXPECT_EQ(save["curUsingActorSkinId_Lf"], 5003);
    EXPECT_EQ(save["curUsingFoodSkinId"], 6002);
    for (const auto& r : save["playerActorDatas"]) {
        if (r["id"] == 5003 || r["id"] == 5001) {
            EXPECT_EQ(r["state"], r["id"] == 5003 ? 0 : 1) << r.dump();
        }
    }
}

// Previewing a cat plays a native ad that counts towards its ad unlock, but
// only an ad that is drawn: without --ads-visible none is served and nothing counts.
TEST_F(ScriptedRun, OnlyANativeAdThatIsSeenCountsTowardsASkin) {
    for (const bool adsVisible : {false, true}) {
        SCOPED_TRACE(adsVisible ? "ads visible" : "unasked ads unseen");
        WriteContent({{1, kOneFood}});
        ReturningPlayer(1, [](json& save) { save["getSignReward"] = 1; });
        ASSERT_EQ(Play(json::parse(R"([
            {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"tap": "UiMainPanel/StoreBtn"},
            {"waitPanel": "StorePanel"}, {"wait": 1},
            {"tap": "StorePanel/ActorCommodityItem_5005/PreviewBtn"}, {"wait": 2},
            {"quit": true}])"),
                       {.adsReady = true, .adsVisible = adsVisible}),
                  0);
        int adCount = -1;
        const json save = Save();
        for (const auto& r : save["playerActorDatas"])
            if (r["id"] == 5005)
                adCount = r.value("ad_count", -1);
        EXPECT_EQ(adCount, adsVisible ? 1 : 0);
    }
}

// The unlock button asked for while the preview's native ad is up: the
// rewarded ad comes at once, and the button answers again after it.
TEST_F(ScriptedRun, AnUnlockAdAskedForDuringAPreviewAdComesAndTheButtonStaysAlive) {
    WriteContent({{1, kOneFood}});
    ReturningPlayer(1, [](json& save) { save["getSignReward"] = 1; });
    ASSERT_EQ(Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"tap": "UiMainPanel/StoreBtn"},
        {"waitPanel": "StorePanel"}, {"wait": 1},
        {"tap": "StorePanel/ActorCommodityItem_5005/PreviewBtn"}, {"wait": 0.3},
        {"tap": "StorePanel/ActorCommodityItem_5005/AdBuyBtn"}, {"wait": 2.5},
        {"tap": "StorePanel/ActorCommodityItem_5005/AdBuyBtn"}, {"wait": 2.5},
        {"quit": true}])"),
                   {.adsReady = true, .adSeconds = 2, .adsVisible = true}),
              0);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "====HostCallback:Orvane_REWARD_COMPLETE"), 2);
}

}  // namespace
}  // namespace scripted
