/*
 * Fills the cat grid and the food grid with rows of items cloned from templates, and redraws
 * single items when the player record changes. Both panels share one builder and keep pointers to
 * their items, which later lookups search by id. Update events reach a panel from its Awake until
 * its OnDestroy. Putting on a skin writes the record first, then redraws the new item and after it
 * the former one.
 */
#include "screens/Store/StoreGrids.h"

#include <string>

#include "core/EventManager.h"
#include "core/GlobalEnum.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"
#include "screens/Store/CommodityItems.h"
#include "ui/RectTransform.h"

namespace DemoLogic {

namespace {

/// Rows of `perRow` items under `insPos`, then one item per skin, in order.
template <class Item, class Data>
void BuildGrid(const std::vector<Data>& list, int perRow, engine::GameObject* board,
               engine::GameObject* temp, engine::Transform* insPos,
               std::vector<engine::GameObject*>& rows, std::vector<Item*>& items,
               const char* grid) {
    if (!board || !temp || !insPos) {
        engine::LogError(std::string(grid) +
                         ": the row, item or rows' parent is missing from resources/UI/"
                         "StorePanel.json");
        return;
    }
    // Rows stack down from the top of `insPos`, which grows to hold them all
    // so that its scroll view can reach the last one; items share a row evenly.
    const std::size_t rowCount = (list.size() + perRow - 1) / perRow;
    auto* boardRect = engine::RectTransform::Of(board);
    const float rowHeight = boardRect ? boardRect->sizeDelta().y : 0;
    // The row count is rounded up: 7 items at 3 per row give (7 + 3 - 1) / 3 = 3 rows, the last
    // holding one item.
    for (std::size_t r = 0; r < rowCount; ++r) {
        engine::GameObject* row = engine::Instantiate(board, insPos);
        row->SetName("Board_" + std::to_string(r));
        if (auto* rect = engine::RectTransform::Of(row))
            rect->SetAnchoredPosition({0, -rowHeight * static_cast<float>(r)});
        row->SetActive(true);
        rows.push_back(row);
    }
    if (auto* content = dynamic_cast<engine::RectTransform*>(insPos))
        content->SetSizeDelta({content->sizeDelta().x, rowHeight * static_cast<float>(rowCount)});
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* go = engine::Instantiate(temp, rows[i / perRow]->transform());
        if (auto* rect = engine::RectTransform::Of(go)) {
            // Column centres as a fraction of the row's width: with 3 per row they are 1/6, 1/2
            // and 5/6. Item 4 lands in row 4 / 3 = 1, column 4 % 3 = 1, at x = 0.5.
            const float x = (static_cast<float>(i % perRow) + 0.5f) / static_cast<float>(perRow);
            rect->SetAnchorMin({x, 0.5f});
            rect->SetAnchorMax({x, 0.5f});
            rect->SetAnchoredPosition({0, 0});
        }
        go->SetActive(true);
        Item* item = go->GetComponent<Item>();
        if (!item) {
            engine::LogError(std::string(grid) + ": the item template has no item component");
            engine::Destroy(go);
            // A skipped item leaves no gap in `items`, so an index there need not match the index
            // in `list`.
            continue;
        }
        item->Init(list[i]);
        items.push_back(item);
    }
}

}  // namespace

// ---- cats -------------------------------------------------------------------

void Panel_ActorStore::Awake() {
    // The handler's name is overloaded, so the cast picks the version that takes an id.
    m_Events += EventManager::OnUpdateActorSkinPanel.Connect(
        engine::Action<int32_t>(this, static_cast<void (Panel_ActorStore::*)(int32_t)>(
                                          &Panel_ActorStore::OnUpdateActorSkinPanel)));
}

void Panel_ActorStore::OnDestroy() {
    m_Events.ReleaseAll();
}

void Panel_ActorStore::OnInit(const std::vector<ActorData>& list) {
    // Once items exist, later calls leave them as they are. An empty list creates none, so the
    // next call builds again.
    if (!ActorCommodityItemList.empty())
        return;
    BuildGrid(list, kPerRow, tempBoard, tempActor, InsPos, m_BoardList, ActorCommodityItemList,
              "Panel_ActorStore");
}

ActorCommodityItem* Panel_ActorStore::ItemOf(int32_t id) const {
    for (ActorCommodityItem* item : ActorCommodityItemList)
        if (item && item->ItemActorData.id == id)
            return item;
    return nullptr;
}

void Panel_ActorStore::OnUpdateActorSkinPanel(int32_t id) {
    // The argument and the item's own `ItemActorData` are the same object here, which `Init` has
    // to tolerate. An id with no item in the grid is ignored.
    if (ActorCommodityItem* item = ItemOf(id))
        item->Init(item->ItemActorData);
}

void Panel_ActorStore::OnUpdateActorSkinPanel() {
    for (ActorCommodityItem* item : ActorCommodityItemList)
        if (item)
            item->Init(item->ItemActorData);
}

void Panel_ActorStore::OnUpdateCurSelectActor(int32_t curSelectId, bool isleft) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Read before the update below, which replaces the id worn on this side.
    const int32_t lastId =
        isleft ? player->CurUsingActorSkinId_Lf() : player->CurUsingActorSkinId_Rt();
    player->UpdataCurUsingActorSkinId(curSelectId, isleft);
    player->SetPlayerActorDataStateByID(curSelectId, 0);
    // The item draws its look from the record, so the state must be written first. Changing from
    // skin 5 to 8 sets 8 to state 0 and redraws it, then sets 5 to state 1 and redraws that.
    OnUpdateActorSkinPanel(curSelectId);
    EventManager::OnChangeActorSkin.BroadCastEvent(
        curSelectId, isleft ? GlobalEnum::ActorDir::Left : GlobalEnum::ActorDir::Right);
    // When the skin was already worn this makes it 1 and its Init makes it 0 again.
    player->SetPlayerActorDataStateByID(lastId, 1);
    OnUpdateActorSkinPanel(lastId);
}

// ---- foods ------------------------------------------------------------------

void Panel_FoodStore::Awake() {
    m_Events += EventManager::OnUpdateFoodSkinPanel.Connect(
        engine::Action<int32_t>(this, &Panel_FoodStore::OnUpdateFoodSkinPanel));
}

void Panel_FoodStore::OnDestroy() {
    m_Events.ReleaseAll();
}

void Panel_FoodStore::OnInit(const std::vector<FoodData>& list) {
    if (!FoodCommodityItemList.empty()) {
        // On a later call the items are redrawn with the data they already hold; `list` only
        // limits how many, and its values are not read.
        for (std::size_t i = 0; i < list.size() && i < FoodCommodityItemList.size(); ++i)
            if (FoodCommodityItem* item = FoodCommodityItemList[i])
                item->Init(item->ItemFoodData);
        return;
    }
    BuildGrid(list, kPerRow, tempBoard, tempFood, InsPos, m_BoardList, FoodCommodityItemList,
              "Panel_FoodStore");
}

FoodCommodityItem* Panel_FoodStore::ItemOf(int32_t id) const {
    for (FoodCommodityItem* item : FoodCommodityItemList)
        if (item && item->ItemFoodData.id == id)
            return item;
    return nullptr;
}

void Panel_FoodStore::OnUpdateFoodSkinPanel(int32_t id) {
    if (FoodCommodityItem* item = ItemOf(id))
        item->Init(item->ItemFoodData);
}

void Panel_FoodStore::OnUpdateCurSelectFood(int32_t curSelectId) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Food has a single slot with no left or right side; its id is read before the update
    // overwrites it.
    const int32_t lastId = player->CurUsingFoodSkinId();
    player->UpdataCurUsingFoodSkinId(curSelectId);
    player->SetPlayerFoodDataStateByID(curSelectId, 0);
    OnUpdateFoodSkinPanel(curSelectId);
    // Hands the new food straight to the game data, where the cats' version broadcasts an event.
    GameDataMgr::Instance()->SetCurFoodSkinSpirte(curSelectId);
    player->SetPlayerFoodDataStateByID(lastId, 1);
    OnUpdateFoodSkinPanel(lastId);
}

}  // namespace DemoLogic
