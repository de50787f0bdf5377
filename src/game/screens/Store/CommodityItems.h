#pragma once
// One cell of the store's grids: a cat skin or a food skin with the look of
// its state in the player record (in use, owned, or locked behind coins,
// rewarded advertisements, sign-in days or songs played) and the buttons that
// preview, put on, buy or unlock it. The items change the player record
// themselves and tell the store screen through events what to preview, what
// to put on and which red points to recount.

#include <string>

#include "data/StoreData.h"
#include "engine/Connection.h"
#include "engine/Object.h"
#include "render/Sprite.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace engine {
class SkeletonGraphic;
}

namespace DemoLogic {

class UIButton;
struct PlayerSkinData;

/// "count/unlock_num", the counters of the locked looks.
std::string CounterText(int32_t count, int32_t unlockNum);

/// A cat skin of the cat grid. Its widgets are found by name under its own
/// object when it wakes (resources/UI/StorePanel.json, "tempActor").
class ActorCommodityItem : public engine::Cloneable<ActorCommodityItem> {
  public:
    engine::RectTransform* Image_Actor = nullptr;
    engine::Text* ActorNameText = nullptr;
    engine::Image* Mask_Locked = nullptr;
    engine::GameObject* Image_RedPoint = nullptr;
    UIButton* PreviewBtn = nullptr;
    engine::GameObject* SelectedState = nullptr;
    engine::GameObject* NotSelectedState = nullptr;
    /// The frame of the item the store previews.
    engine::GameObject* PreviewGlow = nullptr;
    UIButton* UseBtn = nullptr;
    engine::GameObject* CoinState = nullptr;
    engine::Text* CoinNumText = nullptr;
    UIButton* CoinBuyBtn = nullptr;
    engine::GameObject* AdState = nullptr;
    engine::Text* AdNumText = nullptr;
    UIButton* AdBuyBtn = nullptr;
    engine::GameObject* CheckInState = nullptr;
    engine::Text* CheckInNumText = nullptr;
    UIButton* CheckInBuyBtn = nullptr;
    engine::GameObject* PlayUnlockState = nullptr;
    engine::Text* PlayUnlockNumText = nullptr;
    UIButton* AdAdoptBtn = nullptr;

    ActorData ItemActorData;
    /// The live record of the skin (null for an id the player has no record of).
    PlayerSkinData* playerActorData = nullptr;

    /// Shows `actorData` with the look of its state on the store's current
    /// side; renames the object "ActorCommodityItem_<id>".
    void Init(const ActorData& actorData);
    void OnPreviewBtn();
    void OnUseBtn();
    void OnCoinBuyBtn();
    /// The unlock: puts the skin on the store's current side at once.
    void GetActorSkin();
    void OnAdBuyBtn();
    /// Does nothing: sign-in skins are granted by the daily sign-in.
    void OnCheckInBtn();
    /// One rewarded advertisement unlocks the skin whatever its counts.
    void OnAdAdopyBtn();

    engine::SkeletonGraphic* ActorSpine() const { return m_ActorSpine.Get(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    /// Finds the widgets and hooks the buttons, once (on waking or the first Init).
    void Bind();
    void Listen();
    void Refresh() { Init(ItemActorData); }
    /// Shows the rewarded "UnlockSkin" advertisement; `grant` runs when it is
    /// watched to the end. False when none could be shown.
    bool ShowReward(void (ActorCommodityItem::*grant)());
    void RewardCounted();
    void RewardAdopted();

    engine::Ref<engine::SkeletonGraphic> m_ActorSpine;
    bool m_Bound = false;
    /// The item's button clicks, released when it is destroyed.
    engine::ConnectionList m_Connections;
};

/// A food skin of the food grid ("tempFood" in the store's template).
class FoodCommodityItem : public engine::Cloneable<FoodCommodityItem> {
  public:
    engine::Image* Image_Food = nullptr;
    engine::Text* FoodNameText = nullptr;
    engine::Text* AdNumText = nullptr;
    engine::Text* CoinNumText = nullptr;
    engine::Text* PlayUnlockNumText = nullptr;
    engine::GameObject* SelectedState = nullptr;
    engine::GameObject* NotSelectedState = nullptr;
    /// The frame of the item the store previews.
    engine::GameObject* PreviewGlow = nullptr;
    engine::GameObject* CoinState = nullptr;
    engine::GameObject* AdState = nullptr;
    engine::GameObject* GameObjectState = nullptr;
    /// Carries the food's sprite, drawn dark over it while the food is locked.
    engine::Image* Mask_Locked = nullptr;
    engine::GameObject* Image_RedPoint = nullptr;
    UIButton* PreviewBtn = nullptr;
    UIButton* UseBtn = nullptr;
    UIButton* CoinBuyBtn = nullptr;
    UIButton* AdBuyBtn = nullptr;

    FoodData ItemFoodData;

    /// Shows `foodData` with the look of its state; renames the object
    /// "FoodCommodityItem_<id>".
    void Init(const FoodData& foodData);
    /// Sizes `image` to `targetWidth` wide with its sprite's aspect.
    static void Setheight(engine::Image* image, float targetWidth);
    void OnPreviewBtn();
    void OnUseBtn();
    void OnCoinBuyBtn();
    /// The unlock: the food becomes owned but is not put on.
    void GetFoodSkin();
    void OnAdBuyBtn();
    /// One advertisement counted toward the food's unlock.
    void Reward();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Bind();
    void Listen();
    PlayerSkinData* Record() const;

    bool m_Bound = false;
    /// The item's button clicks, released when it is destroyed.
    engine::ConnectionList m_Connections;
};

/// Makes the grid and item types usable in templates (from RegisterGameComponents).
void RegisterStoreComponents();

}  // namespace DemoLogic
