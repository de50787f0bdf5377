#pragma once
// The store catalogue: every cat skin and food skin with the way it is won,
// read once at start-up from the "store_list" resource.

#include <string>
#include <vector>

#include "core/SingletonData.h"
#include "data/StoreData.h"

namespace DemoLogic {

class StoreDataMgr : public SingletonData<StoreDataMgr> {
  public:
    /// Parses the store list into AllStoreData and appends its entries to the
    /// cat and food lists. Empty or malformed text leaves all lists as they were.
    void InitStoreList(const std::string& content);

    const std::vector<ActorData>& AllActorDatas() const { return m_AllActorDatas; }
    const std::vector<FoodData>& AllFoodDatas() const { return m_AllFoodDatas; }
    /// The store list itself, both kinds in their order.
    const std::vector<StoreData>& AllStoreData() const { return m_AllStoreDatas; }

    /// The first play-to-unlock cat skin still locked (state 5), or null.
    const ActorData* GetCurGetActorData_PlayProgress() const;
    /// The first play-to-unlock food skin still locked (state 5), or null.
    const FoodData* GetCurGetfoodData_PlayProgress() const;
    /// The last sign-in cat skin whose record is in state 2 or above, or null.
    const ActorData* GetCurGetActorData_CheckIn() const;
    /// The claim count ("signDay") at which the sign-in gives cat `actorId`,
    /// given the order it gives them in (the last locked one first); 0 when
    /// it is no sign-in cat still to be won.
    int32_t SignDayOfCatClaim(int32_t actorId) const;

  private:
    std::vector<ActorData> m_AllActorDatas;
    std::vector<FoodData> m_AllFoodDatas;
    std::vector<StoreData> m_AllStoreDatas;
};

}  // namespace DemoLogic
