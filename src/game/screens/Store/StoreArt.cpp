/*
 * Maps a skin id to one whose art can be loaded, then passes that id to the skeleton or sprite
 * loader. The two id functions probe the resources on each call and fall back to the default skin,
 * so ids without art still get a picture. The ids already warned about and the advertisement flag
 * sit in one state object kept by the current scene.
 */
#include "screens/Store/StoreArt.h"

#include <set>
#include <string>

#include "assets/Resources.h"
#include "assets/SpriteAtlas.h"
#include "core/ResourceMgr.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "gameplay/SpineAnimMgr.h"
#include "skeleton/SkeletonData.h"

namespace DemoLogic::StoreArt {

namespace {

constexpr const char* kFoodAtlas = "FoodSkins";

// The world's: a new engine warns afresh and shows no advertisement.
struct ArtState {
    std::set<int32_t> warned;
    bool rewardShowing = false;
};

ArtState& State() {
    return engine::Scene::Current().State<ArtState>();
}

std::set<int32_t>& Warned() {
    return State().warned;
}

void WarnOnce(int32_t id, const std::string& what, int32_t fallback) {
    if (!Warned().insert(id).second)
        return;
    engine::LogWarning("store: skin " + std::to_string(id) + " has no " + what +
                       "; it is drawn as skin " + std::to_string(fallback));
}

}  // namespace

int32_t ActorArtId(int32_t id) {
    std::string why;
    // Only the success of the load counts here; on failure `why` holds the reason, which goes into
    // the warning.
    if (engine::Resources::TryLoad<engine::SkeletonDataAsset>(
            SpineAnimMgr::Instance()->SkeletonDataPath(id), why))
        return id;
    const int32_t fallback = PlayerDataMgr::kDefaultActorSkinLf;
    WarnOnce(id, "skeleton (" + why + ")", fallback);
    return fallback;
}

int32_t FoodArtId(int32_t id) {
    std::string why;
    const auto atlas = engine::Resources::TryLoad<engine::SpriteAtlas>(kFoodAtlas, why);
    // An atlas that fails to load and one without this sprite end alike, in the default food.
    // Sprites are looked up by the id written in decimal.
    if (atlas && atlas->Contains(std::to_string(id)))
        return id;
    const int32_t fallback = PlayerDataMgr::kDefaultFoodSkin;
    WarnOnce(id, std::string("sprite in the atlas ") + kFoodAtlas, fallback);
    return fallback;
}

engine::SkeletonGraphic* CreateActorSpine(int32_t id, engine::Transform* holder) {
    return SpineAnimMgr::Instance()->OnCreateAnim2D(ActorArtId(id), holder);
}

void LoadFoodSprite(int32_t id, engine::Action<engine::SpritePtr> callBack) {
    // Without a loader `callBack` is dropped and never runs.
    if (IResourceMgr* loader = ResourceMgr::GetManager(LoadType::Resource))
        loader->LoadSpriteAsset(kFoodAtlas, std::to_string(FoodArtId(id)), std::move(callBack));
}

bool RewardShowing() {
    return State().rewardShowing;
}

void SetRewardShowing(bool showing) {
    State().rewardShowing = showing;
}

}  // namespace DemoLogic::StoreArt
