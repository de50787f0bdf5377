#pragma once
// The store's two grids: every cat skin (rows of 3) and every food skin (rows
// of 2) of the store list, in catalogue order, built once from the row and
// item templates and refreshed on later opens. They also hold the put-on
// operations that move "in use" from one skin to another.

#include <vector>

#include "data/StoreData.h"
#include "engine/Connection.h"
#include "engine/Object.h"

namespace DemoLogic {

class ActorCommodityItem;
class FoodCommodityItem;

class Panel_ActorStore : public engine::Cloneable<Panel_ActorStore> {
  public:
    static constexpr int kPerRow = 3;

    std::vector<ActorCommodityItem*> ActorCommodityItemList;
    /// The rows, in order.
    std::vector<engine::GameObject*> m_BoardList;
    /// Set in the template.
    engine::GameObject* tempActor = nullptr;
    engine::GameObject* tempBoard = nullptr;
    engine::Transform* InsPos = nullptr;

    /// Builds the grid on the first call; later calls leave it (the side
    /// selection refreshes it).
    void OnInit(const std::vector<ActorData>& list);
    void OnUpdateActorSkinPanel(int32_t id);
    void OnUpdateActorSkinPanel();
    /// Puts `curSelectId` on the left (`isleft`) or right cat.
    void OnUpdateCurSelectActor(int32_t curSelectId, bool isleft);

    /// The item showing `id`, or null.
    ActorCommodityItem* ItemOf(int32_t id) const;

  protected:
    void Awake() override;
    void OnDestroy() override;
    /// Game events subscribed while it lives.
    engine::ConnectionList m_Events;
};

class Panel_FoodStore : public engine::Cloneable<Panel_FoodStore> {
  public:
    static constexpr int kPerRow = 2;

    std::vector<FoodCommodityItem*> FoodCommodityItemList;
    std::vector<engine::GameObject*> m_BoardList;
    engine::GameObject* tempFood = nullptr;
    engine::GameObject* tempBoard = nullptr;
    engine::Transform* InsPos = nullptr;

    /// Builds the grid on the first call; later calls re-show every item.
    void OnInit(const std::vector<FoodData>& list);
    void OnUpdateFoodSkinPanel(int32_t id);
    /// Puts food skin `curSelectId` on.
    void OnUpdateCurSelectFood(int32_t curSelectId);

    FoodCommodityItem* ItemOf(int32_t id) const;

  protected:
    void Awake() override;
    void OnDestroy() override;
    /// Game events subscribed while it lives.
    engine::ConnectionList m_Events;
};

}  // namespace DemoLogic
