// The store: its grids, tabs and cat sides, and the items' looks, buys,
// advertisement unlocks and put-ons against the player record.

#include <cmath>
#include <string>

#include "MainScreenFixture.h"
#include "core/Tools.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/Store/CommodityItems.h"
#include "screens/Store/StoreArt.h"
#include "screens/Store/StoreGrids.h"
#include "screens/Store/StorePanel.h"
#include "skeleton/SkeletonAnimation.h"
#include "ui/ScrollRect.h"

namespace screentest {

using DemoLogic::ActorCommodityItem;
using DemoLogic::FoodCommodityItem;
using DemoLogic::StorePanel;

// Every unlock way once: 7 cats (rows 3, 3, 1) and 5 foods (rows 2, 2, 1).
constexpr const char* kTestStoreList = R"([
  {"id": 5001, "name": "Ginger", "type": 0, "unlock_type": 0, "unlock_num": 0},
  {"id": 5002, "name": "Snowball", "type": 0, "unlock_type": 0, "unlock_num": 0},
  {"id": 5003, "name": "Tuxedo", "type": 0, "unlock_type": 0, "unlock_num": 800},
  {"id": 5005, "name": "Shadow", "type": 0, "unlock_type": 1, "unlock_num": 3},
  {"id": 5007, "name": "Tabby", "type": 0, "unlock_type": 2, "unlock_num": 5},
  {"id": 5009, "name": "Maine Coon", "type": 0, "unlock_type": 3, "unlock_num": 5},
  {"id": 5010, "name": "Sphynx", "type": 0, "unlock_type": 3, "unlock_num": 6},
  {"id": 6001, "name": "Fish", "type": 1, "unlock_type": 0, "unlock_num": 0},
  {"id": 6002, "name": "Pie", "type": 1, "unlock_type": 0, "unlock_num": 500},
  {"id": 6004, "name": "Milk", "type": 1, "unlock_type": 1, "unlock_num": 2},
  {"id": 6006, "name": "Cheese", "type": 1, "unlock_type": 3, "unlock_num": 4},
  {"id": 6003, "name": "Shrimp", "type": 2, "unlock_type": 0, "unlock_num": 1200}
])";

// Opens the store on a chosen list, finds items by skin id, taps their buttons and compares three
// things: the look of the item, the player's record and the logged events. A test that needs its
// own list must call UseStoreList before Open, because the grids are built on opening and kept
// afterwards.
class StoreTest : public ScreenFixture {
  protected:
    /// Replaces the store list (and the player's skin records with it).
    static void UseStoreList(const std::string& list) {
        // Reading a list adds to the skins already read, so start from none.
        *DemoLogic::StoreDataMgr::Instance() = DemoLogic::StoreDataMgr();
        DemoLogic::StoreDataMgr::Instance()->InitStoreList(list);
        // Has to follow the list, since the skin records are made from it. It also puts the sign
        // days back to zero, which the table of sign-in counts relies on when it calls this once
        // per case.
        player()->OnInit("");
    }

    StorePanel* Open() {
        StorePanel* p = ui()->OpenPanel<StorePanel>();
        // The grids and their pictures are filled over several frames, so items looked up earlier
        // could still lack a sprite.
        Frames(3);  // the template, then the food sprites
        EXPECT_TRUE(IsOpen(p));
        return p;
    }
    StorePanel* Store() const { return ui()->GetPanel<StorePanel>(); }
    DemoLogic::StorePanelCtrl* Ctrl() const { return Store()->CtrlView(); }

    // Reports an unknown id by its number before the caller uses the item. EXPECT is used because
    // gtest's ASSERT macros only compile in functions that return void.
    ActorCommodityItem* Cat(int id) const {
        ActorCommodityItem* item = Ctrl()->Panel_ActorStore->ItemOf(id);
        EXPECT_TRUE(item) << "no cat item " << id;
        return item;
    }
    FoodCommodityItem* Food(int id) const {
        FoodCommodityItem* item = Ctrl()->Panel_FoodStore->ItemOf(id);
        EXPECT_TRUE(item) << "no food item " << id;
        return item;
    }
    // Gives the live record, so tests can also write to it. As the tests here read `state`: 0 is
    // in use, 1 owned, 2 waiting for coins, 4 for sign-in days and 5 for songs.
    static DemoLogic::PlayerSkinData* CatRecord(int id) {
        return player()->GetPlayerActorDataByID(id);
    }
    static DemoLogic::PlayerSkinData* FoodRecord(int id) {
        return player()->GetPlayerFoodDataByID(id);
    }

    /// Which of the cat looks are shown, as one letter each: S in use, N owned,
    /// C coins, A ads, I sign-in, P songs.
    static std::string CatLook(const ActorCommodityItem* i) {
        // Collects the letter of each active look instead of stopping at the first. Comparing with
        // a single letter thus also proves that the other looks are hidden: two at once would give
        // "SN", none an empty string.
        std::string s;
        const std::pair<char, engine::GameObject*> looks[] = {
            {'S', i->SelectedState}, {'N', i->NotSelectedState}, {'C', i->CoinState},
            {'A', i->AdState},       {'I', i->CheckInState},     {'P', i->PlayUnlockState}};
        for (const auto& [c, go] : looks)
            if (go && go->activeSelf())
                s += c;
        return s;
    }
    static std::string FoodLook(const FoodCommodityItem* i) {
        std::string s;
        const std::pair<char, engine::GameObject*> looks[] = {{'S', i->SelectedState},
                                                              {'N', i->NotSelectedState},
                                                              {'C', i->CoinState},
                                                              {'A', i->AdState},
                                                              {'P', i->GameObjectState}};
        for (const auto& [c, go] : looks)
            if (go && go->activeSelf())
                s += c;
        return s;
    }

    /// Opens the store and checks its rows, its items in catalogue order and
    /// that a later open keeps the grids.
    void ExpectGrids(const std::vector<int>& catRows, const std::vector<int>& foodRows) {
        Open();
        std::vector<int> sizes;
        RowCount(Ctrl()->Panel_ActorStore->m_BoardList, sizes);
        EXPECT_EQ(sizes, catRows);
        RowCount(Ctrl()->Panel_FoodStore->m_BoardList, sizes);
        EXPECT_EQ(sizes, foodRows);

        const auto& cats = DemoLogic::StoreDataMgr::Instance()->AllActorDatas();
        const auto& items = Ctrl()->Panel_ActorStore->ActorCommodityItemList;
        // Stops here on a difference, because the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(items.size(), cats.size());
        for (std::size_t i = 0; i < cats.size(); ++i) {
            EXPECT_EQ(items[i]->ItemActorData.id, cats[i].id);
            EXPECT_EQ(items[i]->gameObject()->name(),
                      "ActorCommodityItem_" + std::to_string(cats[i].id));
            EXPECT_EQ(items[i]->ActorNameText->text, cats[i].name);
            EXPECT_TRUE(items[i]->ActorSpine()) << "every cat shows a skeleton";
        }
        for (const FoodCommodityItem* f : Ctrl()->Panel_FoodStore->FoodCommodityItemList) {
            EXPECT_EQ(f->gameObject()->name(),
                      "FoodCommodityItem_" + std::to_string(f->ItemFoodData.id));
            EXPECT_TRUE(f->Image_Food->sprite) << f->ItemFoodData.id;
        }
        // Taller than the view, so the grid scrolls.
        const auto* view = Ctrl()
                               ->Panel_ActorStore->InsPos->parent()
                               ->gameObject()
                               ->GetComponent<engine::ScrollRect>();
        // The scroll view sits on the parent of InsPos. Without it the height check below would
        // have nothing to read.
        ASSERT_TRUE(view);
        EXPECT_GT(engine::RectTransform::Of(view->content.object.Get())->rect().height,
                  view->viewRect()->rect().height);

        Store()->Close();
        Frames(1);
        // A second open must find the rows already there. Building them again would double the row
        // sizes or the item list, which the two checks below would show.
        Open();
        RowCount(Ctrl()->Panel_ActorStore->m_BoardList, sizes);
        EXPECT_EQ(sizes, catRows);
        EXPECT_EQ(Ctrl()->Panel_ActorStore->ActorCommodityItemList.size(), cats.size());
    }

    /// Scrolls the cat grid: 1 shows its top row, 0 its bottom one.
    void ScrollCats(float y) {
        // Needed before tapping an item in a low row, which is outside the view when the store
        // opens.
        auto* view = Ctrl()
                         ->Panel_ActorStore->InsPos->parent()
                         ->gameObject()
                         ->GetComponent<engine::ScrollRect>();
        ASSERT_TRUE(view);
        view->SetVerticalNormalizedPosition(y);
        Frames(1);
    }

    /// The rewarded advertisement plays to its end.
    void WatchAd() { Seconds(static_cast<float>(kAdSeconds) + 0.2f); }

    // Empties `sizes` first, so one vector serves both grids in turn. The size of a row is its
    // number of children: seven cats give 3, 3 and 1.
    static int RowCount(const std::vector<engine::GameObject*>& rows, std::vector<int>& sizes) {
        sizes.clear();
        for (const engine::GameObject* row : rows)
            sizes.push_back(row->transform()->childCount());
        return static_cast<int>(rows.size());
    }
};

TEST_F(StoreTest, TheGridsHoldEverySkinInCatalogueOrderInRowsOfThreeAndTwo) {
    // Ten cats in threes and seven foods in pairs. Adding a skin to the shipped list changes these
    // rows: an eleventh cat would make the last cat row 2.
    ExpectGrids({3, 3, 3, 1}, {2, 2, 2, 1});  // the shipped store list
    // Skins without art fall back to the default one with a warning, so the log is what tells a
    // real picture from a borrowed one.
    EXPECT_FALSE(LogHas("has no skeleton")) << "every shipped cat skin has its own art";
    EXPECT_FALSE(LogHas("has no sprite")) << "every shipped food skin has its own art";
}

TEST_F(StoreTest, SevenCatsMakeRowsOfThreeThreeAndOneAndFiveFoodsTwoTwoAndOne) {
    UseStoreList(kTestStoreList);
    // The five foods are the four entries of type 1 and the one of type 2, which share a grid.
    ExpectGrids({3, 3, 1}, {2, 2, 1});
}

TEST_F(StoreTest, OpeningShowsTheCatTabOnTheLeftCatWithItsTuneAndClosingGoesHome) {
    // Adding the difference sets the balance to exactly 1234, whatever the player starts with.
    // Other tests here set their balance the same way.
    player()->OnAddCoin(1234 - player()->Coin());
    StorePanel* p = Open();
    auto* c = Ctrl();
    ASSERT_EQ(Events("Show_Shop").size(), 1u);
    EXPECT_EQ(c->SelectStoreText->text, "Meow Shop");
    EXPECT_EQ(c->CoinNumText->text, DemoLogic::Tools::SplitNumber(1234))
        << "grouped as on the main screen";
    EXPECT_EQ(p->curState, StorePanel::StoreState::ActorSkin);
    EXPECT_EQ(p->m_CurSelectActorSide, 0);
    EXPECT_TRUE(Shown(c->Panel_ActorStore));
    EXPECT_FALSE(Shown(c->Panel_FoodStore));
    EXPECT_FALSE(Shown(c->ActorScrollViewBtn_Left));
    EXPECT_TRUE(Shown(c->ActorScrollViewBtn_Right));
    EXPECT_FALSE(Shown(DemoLogic::GameRoot::Instance()->BgGameObject))
        << "the play field is hidden";
    EXPECT_FALSE(Shown(DemoLogic::GameRoot::Instance()->ActorCtrl));
    EXPECT_EQ(LoopsOf("Audio/1010"), 1);
    ASSERT_TRUE(p->ActorSpineLt());
    EXPECT_EQ(p->ActorSpineLt()->gameObject()->name(), "5001");
    EXPECT_EQ(p->ActorSpineRt()->gameObject()->name(), "5002");

    // The store is still open, so this checks that the shown number follows the balance without a
    // reopen.
    player()->OnAddCoin(10);
    EXPECT_EQ(c->CoinNumText->text, DemoLogic::Tools::SplitNumber(1244));

    Click(c->CloseBtn);
    Frames(2);
    EXPECT_FALSE(IsOpen(p));
    // The store's tune must stop with it, or it would play on over the main screen's music.
    EXPECT_EQ(LoopsOf("Audio/1010"), 0);
    auto* home = ui()->GetPanel<DemoLogic::UiMainPanel>();
    ASSERT_TRUE(IsOpen(home));
    EXPECT_EQ(game()->UiMainPanelCurBgmId, 1001) << "opened with (0, false, false)";

    // The back key does what the close button does.
    home->Close();
    Frames(1);
    Open();
    EXPECT_TRUE(Store()->OnBackKey());
    Frames(2);
    EXPECT_FALSE(IsOpen(Store()));
    EXPECT_TRUE(IsOpen(home));
}

TEST_F(StoreTest, ATabChangeRaisesItsContentAndTheFoodPreviewScalesIn) {
    StorePanel* p = Open();
    auto* c = Ctrl();
    // Lets the opening animation finish, so that the heights read next are the resting places the
    // later checks compare with.
    Seconds(1);
    const float catY = c->RectList_Panel[0]->localPosition().y;
    const float foodY = c->RectList_Panel[1]->localPosition().y;
    const float w = c->ActorListBtnSelected->rectTransform()->sizeDelta().x;

    Click(c->FoodListBtn);
    EXPECT_EQ(c->SelectStoreText->text, "Food Shop");
    EXPECT_EQ(p->curState, StorePanel::StoreState::FoodSkin);
    EXPECT_TRUE(Shown(c->Panel_FoodStore));
    EXPECT_FALSE(Shown(c->Panel_ActorStore));
    EXPECT_FALSE(Shown(c->Panel_CurActor));
    // Only the height tells the tabs apart: 100 for the chosen one and 84 for the other, while
    // both keep the width measured before the tap.
    EXPECT_EQ(c->ActorListBtnSelected->rectTransform()->sizeDelta(), (engine::Vector2{w, 84}));
    EXPECT_EQ(c->FoodListBtnSelected->rectTransform()->sizeDelta(), (engine::Vector2{w, 100}));
    EXPECT_EQ(c->FoodListBtnSelected->color, p->selectedColor);
    EXPECT_EQ(c->ActorListBtnSelected->color, p->notSelecteColor);
    EXPECT_TRUE(Shown(c->Icon_FoodSelected));
    EXPECT_TRUE(Shown(c->Icon_ActorNotSelect));
    EXPECT_FALSE(Shown(c->Icon_ActorSelected));
    // The content comes up from 1000 below over 0.75 s; the preview grows over 0.5 s.
    EXPECT_LT(c->RectList_Panel[1]->localPosition().y, foodY - 900);
    EXPECT_LT(c->Rect_CurFood->localScale().x, 0.2f);
    // At 0.4 s the content is still on its way, as it needs 0.75 s, while the preview has passed
    // half of its 0.5 s. At 0.8 s both are done.
    Seconds(0.4f);
    EXPECT_LT(c->RectList_Panel[1]->localPosition().y, foodY - 1);
    EXPECT_GT(c->Rect_CurFood->localScale().x, 0.5f);
    Seconds(0.4f);
    EXPECT_NEAR(c->RectList_Panel[1]->localPosition().y, foodY, 0.01f);
    EXPECT_FLOAT_EQ(c->Rect_CurFood->localScale().x, 1);

    Click(c->ActorListBtn);
    EXPECT_EQ(c->SelectStoreText->text, "Meow Shop");
    // Going back starts the same rise from below for the cat tab; it does not just show the
    // content where it was left.
    EXPECT_LT(c->RectList_Panel[0]->localPosition().y, catY - 900);
    EXPECT_EQ(c->ActorListBtnSelected->color, p->selectedColor);
    Seconds(0.8f);
    EXPECT_NEAR(c->RectList_Panel[0]->localPosition().y, catY, 0.01f);
}

TEST_F(StoreTest, TheSideDecidesWhichSkinIsInUse) {
    StorePanel* p = Open();
    auto* c = Ctrl();
    // The left cat wears 5001 and the right one 5002. An item shows "in use" only for the side now
    // chosen, so the same two items swap looks below although no skin changes.
    EXPECT_EQ(CatLook(Cat(5001)), "S");
    EXPECT_EQ(CatLook(Cat(5002)), "N");
    EXPECT_TRUE(Shown(c->Ef_CurActorSelected_Lf));
    EXPECT_FALSE(Shown(c->Ef_CurActorSelected_Rt));

    Click(c->ActorScrollViewBtn_Right);
    EXPECT_EQ(p->m_CurSelectActorSide, 1);
    EXPECT_EQ(CatLook(Cat(5001)), "N") << "worn only by the left cat";
    EXPECT_EQ(CatLook(Cat(5002)), "S");
    EXPECT_TRUE(Shown(c->Ef_CurActorSelected_Rt));
    EXPECT_TRUE(Shown(c->ActorScrollViewBtn_Left));
    EXPECT_FALSE(Shown(c->ActorScrollViewBtn_Right));
    // The stage glides to the chosen side, where position 0 is the left cat and 1 the right one.
    // Checking sooner would catch it between the two.
    Seconds(0.6f);
    EXPECT_NEAR(c->CurActorScrollView->horizontalNormalizedPosition(), 1, 1e-3);

    // A tap on the left cat picks it again, with its sound, and the page buttons follow.
    Click(c->ActorLf);
    EXPECT_EQ(p->m_CurSelectActorSide, 0);
    EXPECT_FALSE(Shown(c->ActorScrollViewBtn_Left));
    EXPECT_TRUE(Shown(c->ActorScrollViewBtn_Right));
    EXPECT_EQ(CatLook(Cat(5001)), "S");
    EXPECT_FALSE(DemoLogic::EffectsAudioMgr::Instance()->GetAudioDatas("Audio/1012").empty());
    Seconds(0.6f);
    EXPECT_NEAR(c->CurActorScrollView->horizontalNormalizedPosition(), 0, 1e-3);
}

TEST_F(StoreTest, ADragPastTheMiddlePicksTheOtherCatAndNoneLeavesTheStageHalfWay) {
    StorePanel* p = Open();
    auto* c = Ctrl();
    struct Case {
        float x;
        int sideBefore, sideAfter;
        float restsAt;
    };
    // The side changes only when the drag goes past 0.5: from the left 0.7 picks the right cat,
    // while 0.4 and 0.5 go back. At exactly 0.5 each side keeps its cat, so the table has that
    // value twice.
    const Case cases[] = {
        {0.7f, 0, 1, 1}, {0.3f, 1, 0, 0},  {0.4f, 0, 0, 0}, {0.5f, 0, 0, 0},
        {0.5f, 1, 1, 1}, {-0.2f, 0, 0, 0}, {1.2f, 1, 1, 1}};  // the middle and past the ends: back
                                                              // to a side
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        p->OnChangeCurSelectedActor(k.sideBefore);
        // Waits for the glide to the starting side to end; still running, it would move the
        // position set on the next line.
        Seconds(0.6f);
        c->CurActorScrollView->SetHorizontalNormalizedPosition(k.x);
        // Stands for the end of a drag: the position is already set, and the handler decides the
        // side from that and the side before.
        p->OnActorScrollViewScroll(nullptr);
        EXPECT_EQ(p->m_CurSelectActorSide, k.sideAfter);
        EXPECT_EQ(Shown(c->ActorScrollViewBtn_Left), k.sideAfter == 1);
        Seconds(0.6f);
        EXPECT_NEAR(c->CurActorScrollView->horizontalNormalizedPosition(), k.restsAt, 1e-3);
    }
}

TEST_F(StoreTest, TheGridFramesWhatTheStagePreviewsOnEachSide) {
    UseStoreList(kTestStoreList);
    Open();
    // Returns the framed ids as a list, so each comparison also proves that just one item has a
    // frame.
    const auto framedCats = [&] {
        std::vector<int> ids;
        for (const auto* item : Ctrl()->Panel_ActorStore->ActorCommodityItemList)
            if (Shown(item->PreviewGlow))
                ids.push_back(item->ItemActorData.id);
        return ids;
    };
    const auto framedFoods = [&] {
        std::vector<int> ids;
        for (const auto* item : Ctrl()->Panel_FoodStore->FoodCommodityItemList)
            if (Shown(item->PreviewGlow))
                ids.push_back(item->ItemFoodData.id);
        return ids;
    };
    EXPECT_EQ(framedCats(), std::vector<int>{5001}) << "the left cat's skin";
    Click(Cat(5005)->PreviewBtn);
    // A preview starts an advertisement of its own. It is played out so that the next taps are not
    // made while it is on.
    WatchAd();
    EXPECT_EQ(framedCats(), std::vector<int>{5005});
    Click(Ctrl()->ActorScrollViewBtn_Right);
    EXPECT_EQ(framedCats(), std::vector<int>{5002}) << "the right side's own preview";
    Click(Ctrl()->ActorScrollViewBtn_Left);
    // Each side remembers its own preview: 5005 is framed again on the left though it is still
    // locked and 5001 is the skin worn there.
    EXPECT_EQ(framedCats(), std::vector<int>{5005}) << "the left preview is kept";

    Click(Ctrl()->FoodListBtn);
    EXPECT_EQ(framedFoods(), std::vector<int>{6001});
    Click(Food(6002)->PreviewBtn);
    WatchAd();
    EXPECT_EQ(framedFoods(), std::vector<int>{6002});
}

TEST_F(StoreTest, PuttingOnACatChangesThatSideAndThePlayField) {
    std::vector<std::pair<int, int>> changes;
    DemoLogic::EventManager::OnChangeActorSkin.AddEventHandler(
        engine::Action<int32_t, DemoLogic::GlobalEnum::ActorDir>(
            [&](int32_t id, DemoLogic::GlobalEnum::ActorDir d) {
                // The direction is stored as a number so that pairs can be compared; 1 is the
                // right cat.
                changes.push_back({id, static_cast<int>(d)});
            }));
    StorePanel* p = Open();
    auto* c = Ctrl();

    // The skin already worn stays in use.
    p->UpdateCurSelectActor();
    EXPECT_EQ(CatLook(Cat(5001)), "S");
    EXPECT_EQ(CatRecord(5001)->state, 0);
    p->UpdateCurSelectFood();
    EXPECT_EQ(FoodLook(Food(6001)), "S");
    // Drops whatever the two repeated put-ons raised, so the list holds only the change made by
    // the next tap.
    changes.clear();

    // The right cat puts on the left cat's skin: both wear it.
    Click(c->ActorScrollViewBtn_Right);
    Click(Cat(5001)->UseBtn);
    EXPECT_EQ(player()->CurUsingActorSkinId_Rt(), 5001);
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), 5001);
    // One change, for the right side only; the left cat wears the same skin but is not told again.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{5001, 1}}));
    EXPECT_EQ(CatLook(Cat(5001)), "S");
    // No cat wears 5002 now, so it falls back to owned on both sides.
    EXPECT_EQ(CatLook(Cat(5002)), "N");
    EXPECT_EQ(p->ActorSpineRt()->gameObject()->name(), "5001");
    EXPECT_FALSE(DemoLogic::EffectsAudioMgr::Instance()->GetAudioDatas("Audio/1011").empty());

    // Back on the left the next skin goes on; the main screen shows both cats after the close.
    Click(c->ActorScrollViewBtn_Left);
    Click(Cat(5002)->UseBtn);
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), 5002);
    Click(c->CloseBtn);
    Frames(2);
    auto* cats = DemoLogic::GameRoot::Instance()->ActorCtrl;
    EXPECT_TRUE(Shown(cats));
    // Each skeleton object is named after its skin id, so the names show what the play field
    // really draws. The cats end up swapped from the start: 5002 on the left and 5001 on the
    // right.
    auto* left =
        cats->m_CurActor_Left->gameObject()->GetComponentInChildren<engine::SkeletonAnimation>();
    auto* right =
        cats->m_CurActor_Right->gameObject()->GetComponentInChildren<engine::SkeletonAnimation>();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->gameObject()->name(), "5002");
    EXPECT_EQ(right->gameObject()->name(), "5001");
}

TEST_F(StoreTest, CoinsBuyAFoodOnlyWhenThereAreEnoughAndDoNotPutItOn) {
    UseStoreList(kTestStoreList);
    Open();
    FoodCommodityItem* pie = Food(6002);
    EXPECT_EQ(FoodLook(pie), "C");
    EXPECT_EQ(pie->CoinNumText->text, DemoLogic::Tools::SplitNumber(500));
    EXPECT_TRUE(pie->Mask_Locked->gameObject()->activeSelf());

    // One coin short of the price of 500, so the two taps test both sides of the limit: 499 buys
    // nothing, 500 buys the food and leaves 0.
    player()->OnAddCoin(499 - player()->Coin());
    Click(Ctrl()->FoodListBtn);
    Click(pie->CoinBuyBtn);
    EXPECT_EQ(player()->Coin(), 499);
    EXPECT_EQ(FoodRecord(6002)->state, 2);
    // A refused purchase is not logged, unlike an advertisement unlock, which is logged as soon as
    // it is tapped.
    EXPECT_TRUE(Events("Click_unlock_ingredients").empty());

    player()->OnAddCoin(1);
    Click(pie->CoinBuyBtn);
    EXPECT_EQ(player()->Coin(), 0);
    EXPECT_EQ(Ctrl()->CoinNumText->text, DemoLogic::Tools::SplitNumber(0));
    // A bought food becomes owned (1), not in use (0), so 6001 stays on until the player taps the
    // use button.
    EXPECT_EQ(FoodRecord(6002)->state, 1);
    EXPECT_EQ(FoodLook(pie), "N");
    EXPECT_FALSE(pie->Mask_Locked->gameObject()->activeSelf());
    EXPECT_EQ(player()->CurUsingFoodSkinId(), 6001) << "bought, not put on";
    ASSERT_EQ(Events("Click_unlock_ingredients").size(), 1u);
    EXPECT_EQ(Events("Click_unlock_ingredients")[0], R"({"food_id":6002})");

    // Putting it on changes the run's foods once their skin has loaded.
    Click(pie->UseBtn);
    // The change of skin waits for its sprites to load, so the looks are read a few frames after
    // the tap.
    Frames(3);
    EXPECT_EQ(FoodLook(pie), "S");
    EXPECT_EQ(FoodLook(Food(6001)), "N");
    EXPECT_EQ(player()->CurUsingFoodSkinId(), 6002);
}

TEST_F(StoreTest, TooFewCoinsSayWhyOnThePriceAndTakeNothing) {
    UseStoreList(kTestStoreList);
    Open();
    // 499 is too little for both prices, 800 and 500, and since nothing may be taken it serves
    // both cases.
    player()->OnAddCoin(499 - player()->Coin());
    struct Case {
        const char* what;
        engine::Text* price;
        DemoLogic::UIButton* buy;
        std::string priceText;
        const DemoLogic::PlayerSkinData* record;
    };
    const Case kCases[] = {
        {"a cat", Cat(5003)->CoinNumText, Cat(5003)->CoinBuyBtn, DemoLogic::Tools::SplitNumber(800),
         CatRecord(5003)},
        {"a food", Food(6002)->CoinNumText, Food(6002)->CoinBuyBtn,
         DemoLogic::Tools::SplitNumber(500), FoodRecord(6002)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The cat tab is open at first, so the food's case must change tabs before its button can
        // be tapped.
        if (c.record == FoodRecord(6002))
            Click(Ctrl()->FoodListBtn);
        // Read after the tab change and before the tap, while the price is at rest. The shake has
        // to end at exactly this place.
        const float x = c.price->transform()->localPosition().x;
        Click(c.buy);
        EXPECT_EQ(c.price->text, "Not enough\ncoins");
        EXPECT_EQ(player()->Coin(), 499);
        EXPECT_EQ(c.record->state, 2);
        Seconds(0.1f);
        EXPECT_NE(c.price->transform()->localPosition().x, x) << "the price shakes";
        // By now 1.6 s have passed since the tap, enough for both the shake and the message to
        // end.
        Seconds(1.5f);
        EXPECT_EQ(c.price->text, c.priceText) << "and shows the price again";
        EXPECT_FLOAT_EQ(c.price->transform()->localPosition().x, x);
    }
}

TEST_F(StoreTest, APriceBelowOneNeverGivesCoins) {
    Open();
    ActorCommodityItem* tuxedo = Cat(5003);
    // With no coins left, a plain comparison would pass, as 0 is more than -100, and taking the
    // price would then add 100 coins. The purchase must be refused before that.
    tuxedo->ItemActorData.unlock_num = -100;  // a store list that asks for minus coins
    player()->OnAddCoin(-player()->Coin());
    Click(tuxedo->CoinBuyBtn);
    EXPECT_EQ(player()->Coin(), 0);
    EXPECT_EQ(CatRecord(5003)->state, 2);
}

TEST_F(StoreTest, ACatSkinForThreeAdsCountsEachWatchedAdAndIsPutOnAtTheThird) {
    UseStoreList(kTestStoreList);
    Open();
    ActorCommodityItem* shadow = Cat(5005);
    EXPECT_EQ(CatLook(shadow), "A");
    EXPECT_EQ(shadow->AdNumText->text, "0/3");
    // A locked cat is drawn at half brightness; it turns white below once the third advertisement
    // unlocks it.
    EXPECT_EQ(shadow->ActorSpine()->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));

    Click(shadow->AdBuyBtn);
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_EQ(sdk->CurrentAd()->placement, "UnlockSkin");
    Click(shadow->AdBuyBtn);  // a tap while the ad is on changes nothing
    EXPECT_EQ(Events("Click_unlock_skin").size(), 1u);
    WatchAd();
    EXPECT_EQ(shadow->AdNumText->text, "1/3");

    // Closed early: nothing is counted.
    Click(shadow->AdBuyBtn);
    sdk->CloseCurrentAd();
    Frames(2);
    EXPECT_EQ(shadow->AdNumText->text, "1/3");
    // The count in the record is compared as well as the text, since it is the record that decides
    // when the cat is unlocked.
    EXPECT_EQ(CatRecord(5005)->ad_count, 1);

    // A native advertisement during its preview counts too.
    Click(shadow->PreviewBtn);
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_EQ(sdk->CurrentAd()->placement, "Actor");
    EXPECT_EQ(Store()->m_SelectedActorLfSkinId, 5005) << "previewed on the left";
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), 5001) << "a preview changes no skin";
    WatchAd();
    EXPECT_EQ(shadow->AdNumText->text, "2/3");

    Click(shadow->AdBuyBtn);
    // The third one counted: one from the first tap, one from the preview and this one. The
    // advertisement closed early is not among them.
    WatchAd();
    EXPECT_EQ(CatRecord(5005)->state, 0);
    EXPECT_EQ(CatLook(shadow), "S");
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), 5005) << "put on at once";
    EXPECT_EQ(CatLook(Cat(5001)), "N");
    EXPECT_EQ(shadow->ActorSpine()->color, engine::Color::White());
    // The four are the first tap, the one whose advertisement was closed early, the preview and
    // the last tap. The tap made while an advertisement was on is not logged.
    EXPECT_EQ(Events("Click_unlock_skin").size(), 4u);

    // Owned, it still counts a preview's native ad but is not put on by it.
    Click(Ctrl()->ActorScrollViewBtn_Right);
    Click(shadow->PreviewBtn);
    WatchAd();
    // The count runs past the three that were needed, so code reading it must not expect it to
    // stop at unlock_num.
    EXPECT_EQ(CatRecord(5005)->ad_count, 4);
    EXPECT_EQ(player()->CurUsingActorSkinId_Rt(), 5002);
}

TEST_F(StoreTest, AnUnlockButtonTappedWhileItsAdIsOnDoesNothing) {
    UseStoreList(kTestStoreList);
    Open();
    // Tells the loop which grid a case belongs to, and so which tab, button and record it uses.
    enum Button { kCatAds, kFoodAds };
    struct Case {
        Button button;
        int id;
        const char* event;  ///< logged once per tap that counts
        int adsAfter;       ///< ad_count of the skin once its ad has played
    };
    // Both skins need more than one advertisement, three for 5005 and two for 6004. One leaves
    // them locked, so a second one counted by mistake would show as 2.
    const Case cases[] = {{kCatAds, 5005, "Click_unlock_skin", 1},
                          {kFoodAds, 6004, "Click_unlock_ingredients", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.button == kFoodAds)
            Click(Ctrl()->FoodListBtn);
        DemoLogic::UIButton* button =
            c.button == kCatAds ? Cat(c.id)->AdBuyBtn : Food(c.id)->AdBuyBtn;
        DemoLogic::PlayerSkinData* record =
            c.button == kFoodAds ? FoodRecord(c.id) : CatRecord(c.id);
        // Compared as a difference, so that events logged by an earlier case do not matter.
        const std::size_t events = Events(c.event).size();
        Click(button);
        ASSERT_TRUE(sdk->CurrentAd());
        Click(button);
        Click(button);
        EXPECT_EQ(Events(c.event).size(), events + 1) << "only the first tap counts";
        WatchAd();
        // The ignored taps must not be queued either: once the first advertisement is over nothing
        // else may start.
        EXPECT_FALSE(sdk->CurrentAd()) << "no second ad follows";
        EXPECT_EQ(record->ad_count, c.adsAfter);
    }
}

TEST_F(StoreTest, ASongsPlayedCatShowsItsProgressThenOneAdFinishesIt) {
    UseStoreList(kTestStoreList);
    // Written before the store opens, so the first drawing of the item already shows 4 of 5.
    CatRecord(5009)->play_progress = 4;
    Open();
    ActorCommodityItem* coon = Cat(5009);
    EXPECT_EQ(CatLook(coon), "P");
    EXPECT_EQ(coon->PlayUnlockNumText->text, "4/5");
    EXPECT_EQ(coon->ActorSpine()->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));

    CatRecord(5009)->play_progress = 5;  // the results screen counted the fifth song
    // Writing to the record tells nobody, so choosing the side again is used to redraw the items.
    Store()->OnChangeCurSelectedActor(0);
    // Five of five songs do not give the cat yet. The item changes from the songs look to the ads
    // look and asks for one advertisement, hence "0/1".
    EXPECT_EQ(CatLook(coon), "A");
    EXPECT_EQ(coon->AdNumText->text, "0/1");
    Click(coon->AdBuyBtn);
    WatchAd();
    EXPECT_EQ(CatRecord(5009)->state, 0);
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), 5009);

    // Previewed while locked, it is drawn in full colour; one ad adopts it at once.
    ActorCommodityItem* sphynx = Cat(5010);
    // 5010 is the seventh cat and stands alone in the third row, so the grid is scrolled down
    // before it is tapped.
    ScrollCats(0);
    Click(sphynx->PreviewBtn);
    WatchAd();  // the native ad of the preview
    Store()->OnChangeCurSelectedActor(0);
    // The preview's advertisement leaves the cat locked behind its songs. Full colour therefore
    // means previewed and not owned, and the lock is still shown.
    EXPECT_EQ(CatRecord(5010)->state, 5);
    EXPECT_EQ(sphynx->ActorSpine()->color, engine::Color::White());
    EXPECT_TRUE(Shown(sphynx->Mask_Locked));
    // This button skips the songs: none of the six has been played, and one advertisement is
    // enough to own the cat and put it on.
    Click(sphynx->AdAdoptBtn);
    WatchAd();
    EXPECT_EQ(CatRecord(5010)->state, 0);
    EXPECT_EQ(player()->CurUsingActorSkinId_Lf(), 5010);
}

TEST_F(StoreTest, SignInCatsCountTheDaysAndTheirButtonDoesNothing) {
    UseStoreList(kTestStoreList);
    player()->OnAddSignDay();
    player()->OnAddSignDay();
    Open();
    ActorCommodityItem* tabby = Cat(5007);
    EXPECT_EQ(CatLook(tabby), "I");
    EXPECT_EQ(tabby->CheckInNumText->text, "2/5");
    Click(tabby->CheckInBuyBtn);
    // Still locked: days are counted here, but the cat itself is given by the sign-in panel.
    EXPECT_EQ(CatRecord(5007)->state, 4);
    EXPECT_FALSE(sdk->CurrentAd());
}

// The sign-in gives its cats the last locked one first (Siamese, then Tabby):
// each cat counts the days towards the claim that gives it, never a full
// count on a cat still locked.
TEST_F(StoreTest, EachSignInCatCountsTowardsTheClaimThatGivesIt) {
    // Every fifth claim gives one cat, so Siamese needs 5 days and Tabby 10. At 4 days they show
    // "4/5" and "4/10"; a count out of 5 on Tabby would be full at day 5 with the cat still
    // locked.
    const struct {
        int signDay;
        bool siameseWon;
        const char* tabby;
        const char* siamese;  ///< nullptr: owned, no count shown
    } kCases[] = {
        {2, false, "2/10", "2/5"},
        {4, false, "4/10", "4/5"},
        {5, true, "5/10", nullptr},
        {9, true, "9/10", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.signDay);
        // Read again for each case, because this also makes a new player record. Without it the
        // days would add up: 2, then 6 instead of 4.
        UseStoreList(ReadText(fs::path(CATGAME_RESOURCE_DIR) / "store_list.json"));
        for (int i = 0; i < c.signDay; ++i)
            player()->OnAddSignDay();
        // Stands in for the fifth day's claim, which is made on another panel. State 1 is owned,
        // so Siamese no longer shows a count.
        if (c.siameseWon)
            player()->SetPlayerActorDataStateByID(5008, 1);
        Open();
        EXPECT_EQ(Cat(5007)->CheckInNumText->text, c.tabby);
        if (c.siamese) {
            EXPECT_EQ(CatLook(Cat(5008)), "I");
            EXPECT_EQ(Cat(5008)->CheckInNumText->text, c.siamese);
        }
        // The next case opens the store again with its grids kept, so the counts must be refreshed
        // on opening and not only when the items are built.
        Store()->Close();
        Frames(1);
    }
}

TEST_F(StoreTest, FoodAdsCountFromTheUnlockButtonAndFromPreviews) {
    UseStoreList(kTestStoreList);
    Open();
    Click(Ctrl()->FoodListBtn);
    FoodCommodityItem* milk = Food(6004);
    EXPECT_EQ(milk->AdNumText->text, "0/2");
    Click(milk->AdBuyBtn);
    WatchAd();
    EXPECT_EQ(milk->AdNumText->text, "1/2");

    // A native ad while previewing any food counts toward it, even a songs-played one.
    FoodCommodityItem* cheese = Food(6006);
    EXPECT_EQ(FoodLook(cheese), "P");
    EXPECT_EQ(cheese->PlayUnlockNumText->text, "0/4");
    Click(cheese->PreviewBtn);
    EXPECT_EQ(Store()->m_SelectedFoodSkinId, 6006);
    WatchAd();
    // Only the advertisement is counted; the food keeps its songs condition, and the count is read
    // from the record because its look shows songs.
    EXPECT_EQ(FoodRecord(6006)->ad_count, 1);

    Click(milk->PreviewBtn);
    WatchAd();
    // The preview supplies the second of the two advertisements and so unlocks the food. It
    // becomes owned but is not put on, whereas a cat unlocked from its own button is worn at once.
    EXPECT_EQ(FoodRecord(6004)->state, 1);
    EXPECT_EQ(FoodLook(milk), "N");
    EXPECT_EQ(player()->CurUsingFoodSkinId(), 6001);
}

TEST_F(StoreTest, FoodPicturesAreSizedByWidthAndThePreviewStaysOnTheStage) {
    struct Case {
        float w, h;  // sprite pixels
        float itemH;
        float previewW, previewH, previewY;
    };
    // The item keeps its width of 180 and scales the height: 200 by 100 gives 90. The preview fits
    // into 270 by 270, so 100 by 200 becomes 135 by 270. Three of the heights match y = height / 2
    // - 35, as 135 gives 32.5; the flat one would give 15 but is expected at 25.
    const Case cases[] = {
        {200, 100, 90, 270, 135, 32.5f},  // twice as wide as high
        {270, 200, 133.333f, 270, 200, 65},
        {270, 100, 66.667f, 270, 100, 25},
        {100, 200, 360, 135, 270, 100},  // a bottle: fitted into the square
    };
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Picture");
    auto* image = go->AddComponent<engine::Image>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        image->sprite =
            std::make_shared<engine::Sprite>("food", "food.png", engine::Rect{0, 0, c.w, c.h});
        // Both functions resize the same image, so the item's size is checked before the preview's
        // call replaces it.
        FoodCommodityItem::Setheight(image, 180);
        EXPECT_FLOAT_EQ(image->rectTransform()->sizeDelta().x, 180);
        EXPECT_NEAR(image->rectTransform()->sizeDelta().y, c.itemH, 1e-3);
        StorePanel::Setheight(image, 270);
        EXPECT_NEAR(image->rectTransform()->sizeDelta().x, c.previewW, 1e-3);
        EXPECT_NEAR(image->rectTransform()->sizeDelta().y, c.previewH, 1e-3);
        EXPECT_NEAR(image->rectTransform()->localPosition().y, c.previewY, 1e-3);
    }
}

TEST_F(StoreTest, TheFoodPreviewShowsTheLastFoodAskedFor) {
    Open();
    Click(Ctrl()->FoodListBtn);
    // Dropping the atlas makes both loads wait for a later frame.
    DemoLogic::ResourcesLoader::Instance()->UnLoadAsset("FoodSkins");
    Store()->OnChangeFoodSkinsPreview(6003);
    Store()->OnChangeFoodSkinsPreview(6002);
    Frames(3);
    ASSERT_TRUE(Ctrl()->Image_CurFoodSkin->sprite);
    // The sprite of the later request must win. If a finished load were applied without comparing
    // it with the food wanted now, 6003 could be left on the stage.
    EXPECT_EQ(Ctrl()->Image_CurFoodSkin->sprite->name(), "6002(Clone)");
}

TEST_F(StoreTest, RedPointsCountUnseenSkinsAndHideWithNone) {
    Open();
    auto* c = Ctrl();
    EXPECT_TRUE(Shown(c->Image_ActorRedPoint));
    EXPECT_EQ(c->Text_ActorRedPointNum->text, std::to_string(player()->GetNewActorSkinNum()));
    EXPECT_EQ(c->Text_FoodRedPointNum->text, std::to_string(player()->GetNewFoodSkinNum()));
    EXPECT_TRUE(Shown(Cat(5003)->Image_RedPoint));
    // Taken before the preview, which marks the skin as seen and lowers the count by exactly one.
    const int before = player()->GetNewActorSkinNum();
    Click(Cat(5003)->PreviewBtn);
    EXPECT_FALSE(Shown(Cat(5003)->Image_RedPoint));
    EXPECT_EQ(c->Text_ActorRedPointNum->text, std::to_string(before - 1));
    Store()->Close();
    Frames(1);

    // Changes the records themselves, by reference, while the store is closed; the counts are
    // worked out again when it opens.
    for (auto& r : player()->playerActorDatas())
        r.previewed = 1;
    for (auto& r : player()->playerFoodDatas())
        r.previewed = 1;
    Open();
    // At zero the whole point is hidden; it does not stay with a "0" in it.
    EXPECT_FALSE(Shown(c->Image_ActorRedPoint));
    EXPECT_FALSE(Shown(c->Image_FoodRedPoint));
}

TEST_F(StoreTest, TheMainScreenCountsTheSkinsBothTabsCount) {
    Open();
    auto* c = Ctrl();
    // One skin is looked at in each tab, so both counts have dropped since the opening. A main
    // screen still using the older numbers would show two more.
    Click(Cat(5003)->PreviewBtn);
    WatchAd();  // the preview's native ad
    Click(c->FoodListBtn);
    Click(Food(6002)->PreviewBtn);
    WatchAd();
    // The main screen has a single point for the store, so its number is the sum of both tabs.
    const int unseen =
        std::stoi(c->Text_ActorRedPointNum->text) + std::stoi(c->Text_FoodRedPointNum->text);
    Click(c->CloseBtn);
    Frames(2);
    auto* home = ui()->GetPanel<DemoLogic::UiMainPanel>();
    ASSERT_TRUE(IsOpen(home));
    EXPECT_EQ(home->CtrlView()->StoreRedPointNumText->text, std::to_string(unseen));
    EXPECT_TRUE(Shown(home->CtrlView()->Image_StoreRedPoint));

    // Every skin looked at: the main screen's red point goes too.
    home->Close();
    Frames(1);
    for (auto& r : player()->playerActorDatas())
        r.previewed = 1;
    for (auto& r : player()->playerFoodDatas())
        r.previewed = 1;
    Open();
    Click(Ctrl()->CloseBtn);
    Frames(2);
    ASSERT_TRUE(IsOpen(home));
    EXPECT_FALSE(Shown(home->CtrlView()->Image_StoreRedPoint));
}

TEST_F(StoreTest, TheArrowsSwingFromTheirPlaceHoweverOftenTheStoreOpens) {
    Open();
    auto* lf = Ctrl()->Icon_Arrow_Lf->transform();
    // Read a few frames after the opening, when the swing has only just begun; the tolerance of 3
    // further down allows for that small offset.
    const engine::Vector3 home = lf->localPosition();
    for (int i = 0; i < 3; ++i) {
        // Closes the store in the middle of a swing, with the arrow away from its place. Starting
        // the next swing from there would move the arrow a little further at each opening.
        Seconds(0.3f);
        Store()->Close();
        Frames(1);
        Open();
        // A second tween on the same arrow would mean that the one from the opening before was not
        // stopped.
        EXPECT_EQ(engine::Tween::CountOf(engine::TweenTarget(lf)), 1) << "one swing at a time";
    }
    Seconds(1);  // one full swing: back where it started
    EXPECT_NEAR(lf->localPosition().x, home.x, 3);
    Seconds(0.5f);
    EXPECT_LT(lf->localPosition().x, home.x - 20) << "apart at half a swing";
}

TEST_F(StoreTest, ASkinWithoutArtIsDrawnAsTheDefaultSkinWithOneWarning) {
    // 5099 and 6099 are listed like any other skin but have no art of their own, while the other
    // three are drawn normally.
    UseStoreList(R"([
      {"id": 5001, "name": "Ginger", "type": 0, "unlock_type": 0, "unlock_num": 0},
      {"id": 5002, "name": "Snowball", "type": 0, "unlock_type": 0, "unlock_num": 0},
      {"id": 5099, "name": "Newcomer", "type": 0, "unlock_type": 0, "unlock_num": 10},
      {"id": 6001, "name": "Fish", "type": 1, "unlock_type": 0, "unlock_num": 0},
      {"id": 6099, "name": "Mystery", "type": 1, "unlock_type": 0, "unlock_num": 10}])");
    Open();
    ASSERT_TRUE(Cat(5099)->ActorSpine());
    // The skeleton's name is the id of the skin really drawn, so it shows that the default cat
    // stands in for 5099.
    EXPECT_EQ(Cat(5099)->ActorSpine()->gameObject()->name(), "5001");
    EXPECT_TRUE(Food(6099)->Image_Food->sprite);
    // Draws the same skin again, on the stage this time, and the later choice of side redraws the
    // items. Both give the warning a chance to repeat.
    Click(Cat(5099)->PreviewBtn);
    Seconds(static_cast<float>(kAdSeconds) + 0.2f);
    Store()->OnChangeCurSelectedActor(0);
    // Adds up the lines that name 5099 in both the log and the console, so a warning written to
    // the two of them would count twice and fail.
    int lines = 0;
    for (const auto* list : {&logs, &console})
        for (const auto& l : *list)
            lines += l.find("5099") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one warning, however often it is drawn";
    EXPECT_TRUE(LogHas("skin 5099 has no skeleton"));
    EXPECT_TRUE(LogHas("skin 6099 has no sprite"));
}

// Runs on the shipped store list with no advertisement ready, a state the other store tests do not
// reach.
class StoreNoAdsTest : public NoAdsScreenFixture {};

TEST_F(StoreNoAdsTest, NoReadyAdOpensTheNetworkErrorPopUpAndCountsNothing) {
    StorePanel* p = ui()->OpenPanel<StorePanel>();
    Frames(3);
    // 5005 is a cat unlocked by advertisements, so its button asks for one directly.
    ActorCommodityItem* shadow = p->CtrlView()->Panel_ActorStore->ItemOf(5005);
    ASSERT_TRUE(shadow);
    Click(shadow->AdBuyBtn);
    Frames(2);
    EXPECT_TRUE(IsOpen(ui()->GetPanel<DemoLogic::NetworkErrorPanel>()));
    // Nothing was watched, so the count must stay at 0 although the tap itself is logged once.
    EXPECT_EQ(player()->GetPlayerActorDataByID(5005)->ad_count, 0);
    EXPECT_EQ(Events("Click_unlock_skin").size(), 1u) << "logged before the check";
}

}  // namespace screentest
