/*
 * Loads the store catalogue into one full list and two lists split by kind, then finds the skins
 * still to be won by runs or sign-in days. The catalogue only says how a skin is won; its state
 * comes from the player's record, looked up by id at each query, and skins without a record are
 * passed over. Returned pointers point into the lists, so a later load can invalidate them.
 */
#include "data/StoreDataMgr.h"

#include "data/Json.h"

#include "core/Tools.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"

namespace DemoLogic {
namespace {

constexpr int32_t kUnlockBySignIn = 2;
constexpr int32_t kUnlockByRuns = 3;
constexpr int32_t kStateLockedForRuns = 5;
constexpr int32_t kFirstLockedState = 2;
constexpr int32_t kSignCycleDays = 5;

}  // namespace

void StoreDataMgr::InitStoreList(const std::string& content) {
    const auto doc = Json::ParseCatalogue(content, "商品列表信息获得失败",
                                          "StoreDataMgr: resources/store_list.json ignored, ");
    if (!doc)
        return;
    int skipped = 0;
    m_AllStoreDatas = Json::ReadList<StoreData>(*doc, StoreData::FromJson, &skipped);
    if (skipped > 0)
        engine::LogWarning("StoreDataMgr: " + std::to_string(skipped) +
                           " store list entries are not objects and were left out");
    // Names are cut before the split below, so the copies in the cat and food lists get the
    // shortened text as well.
    int cut = 0;
    for (auto& entry : m_AllStoreDatas)
        cut += Json::CutText(entry.name) ? 1 : 0;
    if (cut > 0)
        engine::LogWarning(
            "StoreDataMgr: " + std::to_string(cut) + " store entry names longer than " +
            std::to_string(Json::kMaxContentText) + " bytes were cut to that length");
    for (const auto& entry : m_AllStoreDatas) {
        if (entry.type != 0) {
            m_AllFoodDatas.push_back(FoodData::From(entry));
        } else {
            m_AllActorDatas.push_back(ActorData::From(entry));
        }
    }
}

const ActorData* StoreDataMgr::GetCurGetActorData_PlayProgress() const {
    for (const auto& skin : m_AllActorDatas) {
        if (skin.unlock_type != kUnlockByRuns)
            continue;
        const auto* record = PlayerDataMgr::Instance()->GetPlayerActorDataByID(skin.id);
        if (record && record->state == kStateLockedForRuns)
            return &skin;
    }
    return nullptr;
}

const FoodData* StoreDataMgr::GetCurGetfoodData_PlayProgress() const {
    for (const auto& skin : m_AllFoodDatas) {
        if (skin.unlock_type != kUnlockByRuns)
            continue;
        const auto* record = PlayerDataMgr::Instance()->GetPlayerFoodDataByID(skin.id);
        if (record && record->state == kStateLockedForRuns)
            return &skin;
    }
    return nullptr;
}

const ActorData* StoreDataMgr::GetCurGetActorData_CheckIn() const {
    // Overwritten at each match instead of returning, so the latest entry wins. SignDayOfCatClaim
    // walks the list backwards to begin with this same skin.
    const ActorData* last = nullptr;
    for (const auto& skin : m_AllActorDatas) {
        if (skin.unlock_type != kUnlockBySignIn)
            continue;
        const auto* record = PlayerDataMgr::Instance()->GetPlayerActorDataByID(skin.id);
        if (record && record->state >= kFirstLockedState)
            last = &skin;
    }
    return last;
}

int32_t StoreDataMgr::SignDayOfCatClaim(int32_t actorId) const {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Integer division gives the next multiple of 5 above the count: 0 to 4 lead to day 5, and 5
    // already leads to day 10.
    const int32_t nextCatDay = (player->SignDay() / kSignCycleDays + 1) * kSignCycleDays;
    int32_t ahead = 0;
    for (auto it = m_AllActorDatas.rbegin(); it != m_AllActorDatas.rend(); ++it) {
        if (it->unlock_type != kUnlockBySignIn)
            continue;
        const auto* record = player->GetPlayerActorDataByID(it->id);
        if (!record || record->state < kFirstLockedState)
            continue;
        // With locked sign-in cats A, B and C in list order and a SignDay of 7, C gets day 10, B
        // day 15 and A day 20.
        if (it->id == actorId)
            return nextCatDay + ahead * kSignCycleDays;
        ++ahead;
    }
    return 0;
}

}  // namespace DemoLogic
