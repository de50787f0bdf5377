#pragma once

#include <string>

#include "data/BaseTable.h"
#include "data/JsonFwd.h"

namespace DemoLogic {

/// One entry of the store list: a cat skin (type 0) or a food skin (any other type).
struct StoreData : BaseTable {
    std::string name;
    int32_t type = 0;
    int32_t unlock_type = 0;  ///< 0 coins, 1 rewarded ads, 2 sign-in days, 3 completed runs
    int32_t unlock_num = 0;   ///< price or count for that way; 0 means free

    static StoreData FromJson(const Json::Value& obj);
    friend bool operator==(const StoreData&, const StoreData&) = default;
};

/// The fields a skin record shares, copied from its StoreData entry.
struct SkinData : BaseTable {
    std::string name;
    int32_t unlock_type = 0;
    int32_t unlock_num = 0;
    friend bool operator==(const SkinData&, const SkinData&) = default;
};

/// A cat skin of the store.
struct ActorData : SkinData {
    static ActorData From(const StoreData& s);
};

/// A food skin of the store.
struct FoodData : SkinData {
    static FoodData From(const StoreData& s);
};

}  // namespace DemoLogic
