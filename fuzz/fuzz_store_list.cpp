// The store list resource, a new player built from it, and the unlock queries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "World.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DemoLogic;
    // Made anew for each input, so no store list or player record carries over and a finding can
    // be reproduced from its input alone.
    engine::World world;  // fresh managers
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* store = StoreDataMgr::Instance();
    store->InitStoreList(text);
    // The two typed lists must together account for each entry of the full list: one dropped or
    // filed twice would upset the sum.
    fuzzing::Check(store->AllActorDatas().size() + store->AllFoodDatas().size() ==
                   store->AllStoreData().size());

    auto* player = PlayerDataMgr::Instance();
    player->OnInit("");
    // An upper bound, not equality: a new player may hold fewer records than the store has
    // entries, but no more.
    fuzzing::Check(player->playerActorDatas().size() <= store->AllActorDatas().size());
    fuzzing::Check(player->playerFoodDatas().size() <= store->AllFoodDatas().size());
    fuzzing::Check(player->GetNewActorSkinNum() >= 0 && player->GetNewFoodSkinNum() >= 0);

    // No skin to offer is a valid answer. One that is offered must have a player record, since its
    // state is read without a null check.
    if (const ActorData* a = store->GetCurGetActorData_PlayProgress())
        fuzzing::Check(a->unlock_type == 3 && player->GetPlayerActorDataByID(a->id)->state == 5);
    if (const FoodData* f = store->GetCurGetfoodData_PlayProgress())
        fuzzing::Check(f->unlock_type == 3 && player->GetPlayerFoodDataByID(f->id)->state == 5);
    // Looser than the two checks above: any state from 2 up passes here, where those require
    // exactly 5.
    if (const ActorData* a = store->GetCurGetActorData_CheckIn())
        fuzzing::Check(a->unlock_type == 2 && player->GetPlayerActorDataByID(a->id)->state >= 2);
    return 0;
}
