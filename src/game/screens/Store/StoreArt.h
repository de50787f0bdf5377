#pragma once
// The store's pictures of a skin, and the one rewarded advertisement the
// store may have on screen at a time.
//
// A skin the store list names but the art lacks (no skeleton, no sprite in
// "FoodSkins") is drawn with the default skin's art, and the first time in a world
// a warning names it: a new skin shipped before its art shows a cat, not a
// blank cell.

#include <cstdint>

#include "engine/Action.h"
#include "engine/Object.h"
#include "render/Sprite.h"

namespace engine {
class SkeletonGraphic;
}

namespace DemoLogic::StoreArt {

/// The skin id whose skeleton draws cat skin `id`: `id`, or the left cat's
/// default skin when `id` has no skeleton data.
int32_t ActorArtId(int32_t id);
/// The sprite id in "FoodSkins" that draws food skin `id`.
int32_t FoodArtId(int32_t id);

/// A UI skeleton of cat skin `id` under `holder` (SpineAnimMgr.OnCreateAnim2D
/// with the art id); null only when even the default cat cannot be built.
engine::SkeletonGraphic* CreateActorSpine(int32_t id, engine::Transform* holder);
/// Loads the sprite of food skin `id` from "FoodSkins" through the resource
/// loader; `callBack` gets it in a later frame (or at once once cached).
void LoadFoodSprite(int32_t id, engine::Action<engine::SpritePtr> callBack);

/// True from the moment an item shows a rewarded advertisement until its
/// close arrives; taps on the unlock buttons meanwhile do nothing, so the
/// callbacks of the advertisement on screen are never replaced.
bool RewardShowing();
void SetRewardShowing(bool showing);

}  // namespace DemoLogic::StoreArt
