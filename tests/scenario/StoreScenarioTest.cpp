// The store in a whole game: from the main screen into the store, a cat skin
// and a food skin bought and put on, back home, and the next run wearing them.

#include <string>

#include "ScriptedFixture.h"
#include "screens/Store/CommodityItems.h"
#include "screens/Store/StoreGrids.h"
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

    // The grid items' buttons have no unique script path; the player's taps
    // on them are made here, once the store has opened.
    bool bought = false;
    std::string shownTab;
    onFrame = [&] {
        auto* ui = UIManager::Instance();
        StorePanel* store = ui ? ui->GetPanel<StorePanel>() : nullptr;
        if (!store || !ui->IsOpen(store) || !store->CtrlView())
            return;
        shownTab = store->CtrlView()->SelectStoreText->text;
        if (bought)
            return;
        auto* cats = store->CtrlView()->Panel_ActorStore;
        auto* foods = store->CtrlView()->Panel_FoodStore;
        if (!cats->ItemOf(5003) || !foods->ItemOf(6002))
            return;
        cats->ItemOf(5003)->OnCoinBuyBtn();   // 800: bought and put on the left cat
        foods->ItemOf(6002)->OnCoinBuyBtn();  // 600: bought only
        foods->ItemOf(6002)->OnUseBtn();
        bought = true;
    };
    const int code = Play(json::parse(R"([
        {"waitPanel": "UiMainPanel"}, {"wait": 0.5}, {"tap": "UiMainPanel/StoreBtn"},
        {"waitPanel": "StorePanel"}, {"wait": 1}, {"tap": "StorePanel/FoodListBtn"}, {"wait": 1},
        {"tap": "StorePanel/CloseBtn"}, {"waitPanel": "StorePanel", "closed": true},
        {"waitPanel": "UiMainPanel"}, {"wait": 1}, {"gesture": "start"},
        {"waitPanel": "PlayingPanel"}, {"wait": 1}, {"quit": true}])"),
                          {.autoplay = true});
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(bought);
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

}  // namespace
}  // namespace scripted
