/*
 * Drives the cards of the skin shop, one kind for cats and one for foods. Init joins a catalogue
 * entry with the player's record of it, and the record's state picks the block of widgets to show:
 * 0 in use, 1 owned, 2 and above locked. Taps to buy or to use change the coins or the record
 * first and then draw the card again, so the record decides and the card mirrors it. Rewards from
 * advertisements come in through callbacks, which first check that the card still exists.
 */
#include "screens/Store/CommodityItems.h"

#include <type_traits>

#include "assets/ComponentRegistry.h"
#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/GlobalEnum.h"
#include "core/Tools.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/SpineAnimMgr.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Store/StoreArt.h"
#include "screens/Store/StoreGrids.h"
#include "screens/Store/StorePanel.h"
#include "sdk/OrvaneADManager.h"
#include "skeleton/SkeletonAnimation.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

namespace {

constexpr const char* kUnlockPlacement = "UnlockSkin";
constexpr const char* kPutOnSound = "Audio/1011";
constexpr float kItemFoodWidth = 180;
constexpr engine::Color kLockedTint{0.5f, 0.5f, 0.5f, 1};
constexpr const char* kNotEnoughCoins = "Not enough\ncoins";
constexpr engine::Color kNotEnoughColour{0.55f, 0.05f, 0.02f, 1};
constexpr float kShake = 12;
constexpr float kShakeStepSeconds = 0.05f;
constexpr float kNotEnoughSeconds = 1.2f;

// The ways to unlock a skin, as found in unlock_type. The lock blocks that Init shows run in the
// same order, two higher: coins, 0 here, has its block at state 2, and songs, 3 here, at state 5.
enum UnlockType : int32_t { kByCoins = 0, kByAds = 1, kBySignIn = 2, kBySongs = 3 };

// Lets Init write its labels without testing each one; a label the template lacks is passed over.
void SetText(engine::Text* label, const std::string& text) {
    if (label)
        label->text = text;
}

void PlayPutOnSound() {
    EffectsAudioMgr::Instance()->Play(kPutOnSound, false, 1, nullptr);
}

int StoreSide() {
    // Without a store panel to ask, the side is 0, and Init then compares with
    // CurUsingActorSkinId_Lf.
    const StorePanel* store = UIManager::Instance()->GetPanel<StorePanel>();
    return store ? store->m_CurSelectActorSide : 0;
}

/// Re-derives in use versus owned: only the skin in use shows state 0.
void DeriveInUse(PlayerSkinData* record, int32_t inUse,
                 void (PlayerDataMgr::*set)(int32_t, int32_t)) {
    // Only 0 and 1 are exchanged, so a locked record stays locked even when its id is the one in
    // use. With skin 5 in use, record 3 at state 0 drops to 1 and record 5 at state 1 rises to 0.
    // The setter is a parameter because cats and foods are stored through different methods.
    if (!record)
        return;
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    if (record->state == 0 && record->id != inUse)
        (player->*set)(record->id, 1);
    if (record->state == 1 && record->id == inUse)
        (player->*set)(record->id, 0);
}

/// Binds `field` to the first widget called `name` under the item, naming what is missing.
template <class T>
void BindOrLog(engine::GameObject* root, const char* item, const char* name, T*& field) {
    // A miss leaves the field null and is logged; SetText and ListenButton pass over null, so the
    // card goes on without that part.
    field = PickOn<T>(engine::FindDescendant(root, name));
    if (!field)
        engine::LogError(std::string(item) + ": widget '" + name +
                         "' not found in the item template of resources/UI/StorePanel.json");
}

// The handler is bound to a bare item pointer, so the connection must not outlive the card. It
// goes into the card's own list, which OnDestroy releases.
template <class Item>
void ListenButton(engine::ConnectionList& list, UIButton* button, Item* item,
                  void (Item::*handler)()) {
    if (button)
        list += button->onClick.Connect(engine::Action<>(item, handler));
}

/// Shows a rewarded "UnlockSkin" advertisement whose completion runs `grant`,
/// or the network-error pop-up when none is ready. Nothing while one is on.
bool ShowUnlockReward(engine::Action<> grant) {
    // The callers test RewardShowing before they come here. The flag is raised only once a video
    // is known to be ready, since without one no close would follow to lower it and the video
    // buttons would stay dead.
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (!ads || !ads->IsAvailableRewardVideo(kUnlockPlacement)) {
        PanelLinks::OpenNetworkErrorPanel();
        return false;
    }
    StoreArt::SetRewardShowing(true);
    // Both handlers are in place before the video starts, so neither outcome can be missed.
    ads->onRewardComplete = std::move(grant);
    ads->onRewardClose = engine::Action<>([] { StoreArt::SetRewardShowing(false); });
    ads->ShowRewardVideo(kUnlockPlacement);
    return true;
}

/// Too few coins: the price says so in red and shakes, then shows the price
/// again. Nothing is bought and no coin is taken.
void SayNotEnoughCoins(engine::Text* priceText, int32_t price) {
    if (!priceText)
        return;
    engine::Transform* t = priceText->transform();
    // Ends an earlier shake before the look is read below. A second tap during the message has to
    // save the price's own colour and size, not the small red ones.
    engine::Tween::Kill(t, true);
    // The label may be destroyed before the message is over, so the callback finds it through a
    // Ref.
    const engine::Ref<engine::Text> text(priceText);
    const engine::Color colour = priceText->color;
    const int fontSize = priceText->fontSize;
    const auto overflow = priceText->verticalOverflow;
    // Two small lines fit where the price stands.
    priceText->text = kNotEnoughCoins;
    priceText->color = kNotEnoughColour;
    // Whole-number arithmetic, so the multiplication comes first: size 40 gives 40 * 3 / 5 = 24,
    // whereas 3 / 5 alone would be 0.
    priceText->fontSize = fontSize * 3 / 5;
    priceText->verticalOverflow = engine::VerticalWrapMode::Overflow;
    auto shake = engine::Tween::NewSequence();
    shake->SetTarget(engine::TweenTarget(t));
    // The four offsets add up to 0, which brings the label back to where it began.
    for (float dx : {-kShake, 2 * kShake, -2 * kShake, kShake})
        shake->Append(engine::Tween::BlendableLocalMoveBy(t, {dx, 0, 0}, kShakeStepSeconds));
    shake->AppendInterval(kNotEnoughSeconds);
    shake->AppendCallback(engine::Action<>([text, colour, fontSize, overflow, price] {
        if (engine::Text* shown = text.Get(); shown && shown->text == kNotEnoughCoins) {
            shown->text = Tools::SplitNumber(price);
            shown->color = colour;
            shown->fontSize = fontSize;
            shown->verticalOverflow = overflow;
        }
    }));
}

}  // namespace

// The count is not capped at the goal: 7 towards a goal of 5 reads "7/5".
std::string CounterText(int32_t count, int32_t unlockNum) {
    return std::to_string(count) + "/" + std::to_string(unlockNum);
}

// ---- cat skins --------------------------------------------------------------

void ActorCommodityItem::Awake() {
    Bind();
}

// Both Awake and Init call this, and either may come first. The flag stops the second call, which
// would connect the buttons again and run the handlers twice for one tap.
void ActorCommodityItem::Bind() {
    if (m_Bound)
        return;
    m_Bound = true;
    engine::GameObject* b = gameObject();
    const char* me = "ActorCommodityItem";
    // Widgets are found by name among the card's descendants, so a rename in the template has to
    // be made here too.
    BindOrLog(b, me, "Image_Actor", Image_Actor);
    BindOrLog(b, me, "ActorNameText", ActorNameText);
    BindOrLog(b, me, "Mask_Locked", Mask_Locked);
    BindOrLog(b, me, "Image_RedPoint", Image_RedPoint);
    BindOrLog(b, me, "PreviewBtn", PreviewBtn);
    BindOrLog(b, me, "SelectedState", SelectedState);
    BindOrLog(b, me, "PreviewGlow", PreviewGlow);
    BindOrLog(b, me, "NotSelectedState", NotSelectedState);
    BindOrLog(b, me, "UseBtn", UseBtn);
    BindOrLog(b, me, "CoinState", CoinState);
    BindOrLog(b, me, "CoinNumText", CoinNumText);
    BindOrLog(b, me, "CoinBuyBtn", CoinBuyBtn);
    BindOrLog(b, me, "AdState", AdState);
    BindOrLog(b, me, "AdNumText", AdNumText);
    BindOrLog(b, me, "AdBuyBtn", AdBuyBtn);
    BindOrLog(b, me, "CheckInState", CheckInState);
    BindOrLog(b, me, "CheckInNumText", CheckInNumText);
    BindOrLog(b, me, "CheckInBuyBtn", CheckInBuyBtn);
    BindOrLog(b, me, "PlayUnlockState", PlayUnlockState);
    BindOrLog(b, me, "PlayUnlockNumText", PlayUnlockNumText);
    BindOrLog(b, me, "AdAdoptBtn", AdAdoptBtn);
    Listen();
}

void ActorCommodityItem::OnDestroy() {
    // Cuts the buttons off from the card, whose bare pointer their handlers hold.
    m_Connections.ReleaseAll();
}

void ActorCommodityItem::Listen() {
    ListenButton(m_Connections, PreviewBtn, this, &ActorCommodityItem::OnPreviewBtn);
    ListenButton(m_Connections, UseBtn, this, &ActorCommodityItem::OnUseBtn);
    ListenButton(m_Connections, CoinBuyBtn, this, &ActorCommodityItem::OnCoinBuyBtn);
    // The two video buttons differ in their reward: AdBuyBtn adds one to a count, while AdAdoptBtn
    // gives the cat after a single video.
    ListenButton(m_Connections, AdBuyBtn, this, &ActorCommodityItem::OnAdBuyBtn);
    ListenButton(m_Connections, CheckInBuyBtn, this, &ActorCommodityItem::OnCheckInBtn);
    ListenButton(m_Connections, AdAdoptBtn, this, &ActorCommodityItem::OnAdAdopyBtn);
}

// Draws the whole card anew from the catalogue entry and the record, and can be repeated whenever
// either has changed. The in-use state is settled first, because the blocks, the tint and the veil
// all follow from it.
void ActorCommodityItem::Init(const ActorData& actorData) {
    Bind();
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    const int32_t id = actorData.id;
    gameObject()->SetName("ActorCommodityItem_" + std::to_string(id));
    playerActorData = player->GetPlayerActorDataByID(id);
    // Each side has its own current cat, so what counts as in use depends on the side selected in
    // the shop.
    const int32_t inUse =
        StoreSide() == 1 ? player->CurUsingActorSkinId_Rt() : player->CurUsingActorSkinId_Lf();
    // Has to come before state is read below; otherwise a cat replaced since the last drawing
    // would still show as in use.
    DeriveInUse(playerActorData, inUse, &PlayerDataMgr::SetPlayerActorDataStateByID);

    ItemActorData = actorData;
    // A cat without a record is drawn from default values and as state 2, that is, locked behind a
    // price.
    const PlayerSkinData none;
    const PlayerSkinData& record = playerActorData ? *playerActorData : none;
    const int32_t state = playerActorData ? record.state : 2;
    SetText(ActorNameText, actorData.name);
    SetText(AdNumText, CounterText(record.ad_count, actorData.unlock_num));
    SetText(CoinNumText, Tools::SplitNumber(actorData.unlock_num));
    // Counted towards the claim that gives this very cat, so a locked one is never full.
    if (const int32_t claimDay = StoreDataMgr::Instance()->SignDayOfCatClaim(id); claimDay > 0)
        SetText(CheckInNumText, CounterText(player->SignDay(), claimDay));
    else
        SetText(CheckInNumText, CounterText(player->SignDay(), actorData.unlock_num));
    SetText(PlayUnlockNumText, CounterText(record.play_progress, actorData.unlock_num));

    // Each block tests for a different value, so at most one of the six shows; the song case
    // further down may still exchange the last one for the advertisement block.
    SetShown(SelectedState, state == 0);
    SetShown(NotSelectedState, state == 1);
    SetShown(CoinState, state == 2);
    SetShown(AdState, state == 3);
    SetShown(CheckInState, state == 4);
    SetShown(PlayUnlockState, state == 5);
    SetShown(Image_RedPoint, record.previewed == 0);

    SpineAnimMgr* spine = SpineAnimMgr::Instance();
    // Made at the first Init and kept, so a redraw only starts its idle loop again.
    if (!m_ActorSpine && Image_Actor)
        m_ActorSpine =
            engine::Ref<engine::SkeletonGraphic>(StoreArt::CreateActorSpine(id, Image_Actor));
    engine::SkeletonGraphic* anim = m_ActorSpine.Get();
    if (anim)
        spine->OnPlayAnim2D(anim, GlobalEnum::SpineAnimType::Idle1, true);

    engine::Color tint = state >= 2 ? kLockedTint : engine::Color::White();
    // Song cats depart from the plain rule of grey when locked. One that was already looked at, or
    // is owned, keeps its full colour. For the rest the progress decides: 3 of 5 songs is 0.6 and
    // changes nothing, while 5 of 5 is 1 and brings up the advertisement block. The test for
    // unlock_num above 0 comes first, so the ratio never divides by zero.
    if (actorData.unlock_type == kBySongs) {
        if (record.previewed == 1 || state < 2) {
            tint = engine::Color::White();
        } else if (actorData.unlock_num > 0 && static_cast<float>(record.play_progress) /
                                                       static_cast<float>(actorData.unlock_num) >=
                                                   1.f) {
            // The songs are played; one rewarded advertisement finishes the unlock.
            SetShown(AdState, true);
            SetShown(PlayUnlockState, false);
            // The goal is one video whatever unlock_num says. RewardCounted matches this: it gives
            // a song cat at once and leaves ad_count alone.
            SetText(AdNumText, "0/1");
            tint = kLockedTint;
        }
    }
    if (anim)
        anim->color = tint;
    // The veil follows the state alone, so a song cat in full colour is still marked as locked.
    SetShown(Mask_Locked, state > 1);
}

void ActorCommodityItem::OnPreviewBtn() {
    const int32_t id = ItemActorData.id;
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    // A ready native advertisement is shown as well, but the preview below does not wait for it;
    // only the counting happens when it closes.
    if (ads && ads->IsAvailableNative("Actor")) {
        const engine::Ref<ActorCommodityItem> self(this);
        ads->onNativeClose = engine::Action<>([self] {
            ActorCommodityItem* item = self.Get();
            // The viewing counts only for cats unlocked by advertisements; for the others, closing
            // it changes nothing.
            if (!item || item->ItemActorData.unlock_type != kByAds)
                return;
            if (PlayerSkinData* r =
                    PlayerDataMgr::Instance()->GetPlayerActorDataByID(item->ItemActorData.id)) {
                ++r->ad_count;
                // An owned skin keeps counting but is not put on by it.
                if (r->ad_count >= item->ItemActorData.unlock_num && r->state > 1)
                    item->GetActorSkin();
            }
            item->Refresh();
        });
        ads->ShowNative("Actor");
    }
    EventManager::OnPreviewActorSkin.BroadCastEvent(id);
    SetShown(Image_RedPoint, false);
    PlayPutOnSound();
    PlayerDataMgr::Instance()->PreviewPlayerActorData(id);
    // Sent after the cat has been marked as looked at, so a listener that counts the unseen ones
    // again can leave it out.
    EventManager::UpdateActorPanelRedPointNum.BroadCastEvent();
}

void ActorCommodityItem::OnUseBtn() {
    const int32_t id = ItemActorData.id;
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    PlayPutOnSound();
    SetShown(Image_RedPoint, false);
    player->PreviewPlayerActorData(id);
    EventManager::OnPreviewActorSkin.BroadCastEvent(id);
    EventManager::UpdateActorPanelRedPointNum.BroadCastEvent();
    EventManager::OnUpdateCurSelectActor.BroadCastEvent();
    // State 0 lasts only if this cat is also the current one for the selected side; otherwise
    // DeriveInUse puts it back to 1 at the next Init.
    player->SetPlayerActorDataStateByID(id, 0);
    Refresh();
}

void ActorCommodityItem::OnCoinBuyBtn() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    const int32_t price = ItemActorData.unlock_num;
    // A price of 0 or less would give coins instead of taking them.
    if (price <= 0)
        return;
    // Exactly enough is enough: 500 coins buy a cat priced at 500 and leave 0.
    if (player->Coin() < price) {
        SayNotEnoughCoins(CoinNumText, price);
        return;
    }
    // The coins go first, then the cat is granted, and the redraw comes last so that it shows the
    // new state.
    player->OnReduceCoin(price);
    GetActorSkin();
    Refresh();
}

// The common end of each way to unlock a cat on this card. It tests neither the price nor a count,
// so callers must have settled those before. The cat is left as owned, state 1, and counts as
// looked at, which is why its red point goes out too.
void ActorCommodityItem::GetActorSkin() {
    const int32_t id = ItemActorData.id;
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    NetworkManager::Instance()->OnLogEvent("Click_unlock_skin", {{"skin_id", id}});
    SetShown(Image_RedPoint, false);
    player->PreviewPlayerActorData(id);
    EventManager::OnPreviewActorSkin.BroadCastEvent(id);
    EventManager::UpdateActorPanelRedPointNum.BroadCastEvent();
    EventManager::OnUpdateCurSelectActor.BroadCastEvent();
    player->SetPlayerActorDataStateByID(id, 1);
}

void ActorCommodityItem::OnAdBuyBtn() {
    // Only one video at a time: starting another would replace the handlers of the one now
    // showing.
    if (StoreArt::RewardShowing())
        return;
    NetworkManager::Instance()->OnLogEvent("Click_unlock_skin", {{"skin_id", ItemActorData.id}});
    ShowReward(&ActorCommodityItem::RewardCounted);
}

void ActorCommodityItem::OnAdAdopyBtn() {
    if (StoreArt::RewardShowing())
        return;
    ShowReward(&ActorCommodityItem::RewardAdopted);
}

// Turns a member function into a reward callback. The card is looked up when the reward comes, and
// if it has been destroyed by then, the grant does not run.
bool ActorCommodityItem::ShowReward(void (ActorCommodityItem::*grant)()) {
    const engine::Ref<ActorCommodityItem> self(this);
    return ShowUnlockReward(engine::Action<>([self, grant] {
        if (ActorCommodityItem* item = self.Get())
            (item->*grant)();
    }));
}

// One finished video. With a goal of 3, the step from 1 to 2 only changes the counter, and the
// step from 2 to 3 grants the cat. A song cat gets here only to finish its unlock, so a single
// video is enough and nothing is counted. A cat not unlocked by songs needs a record, or nothing
// is granted.
void ActorCommodityItem::RewardCounted() {
    const bool bySongs = ItemActorData.unlock_type == kBySongs;
    PlayerSkinData* r = PlayerDataMgr::Instance()->GetPlayerActorDataByID(ItemActorData.id);
    if (r && !bySongs)
        ++r->ad_count;
    if (bySongs || (r && r->ad_count >= ItemActorData.unlock_num))
        GetActorSkin();
    Refresh();
}

// Grants after a single video, without looking at ad_count or unlock_num.
void ActorCommodityItem::RewardAdopted() {
    GetActorSkin();
    Refresh();
}

void ActorCommodityItem::OnCheckInBtn() {}

// ---- food skins -------------------------------------------------------------

void FoodCommodityItem::Awake() {
    Bind();
}

// Runs once, whether Awake or Init comes first, for the same reason as on the cat card.
// Mask_Locked has to be found as an Image here, because Init gives it the food's own picture.
void FoodCommodityItem::Bind() {
    if (m_Bound)
        return;
    m_Bound = true;
    engine::GameObject* b = gameObject();
    const char* me = "FoodCommodityItem";
    BindOrLog(b, me, "Image_Food", Image_Food);
    BindOrLog(b, me, "FoodNameText", FoodNameText);
    BindOrLog(b, me, "AdNumText", AdNumText);
    BindOrLog(b, me, "CoinNumText", CoinNumText);
    BindOrLog(b, me, "PlayUnlockNumText", PlayUnlockNumText);
    BindOrLog(b, me, "SelectedState", SelectedState);
    BindOrLog(b, me, "PreviewGlow", PreviewGlow);
    BindOrLog(b, me, "NotSelectedState", NotSelectedState);
    BindOrLog(b, me, "CoinState", CoinState);
    BindOrLog(b, me, "AdState", AdState);
    BindOrLog(b, me, "GameObjectState", GameObjectState);
    BindOrLog(b, me, "Mask_Locked", Mask_Locked);
    BindOrLog(b, me, "Image_RedPoint", Image_RedPoint);
    BindOrLog(b, me, "PreviewBtn", PreviewBtn);
    BindOrLog(b, me, "UseBtn", UseBtn);
    BindOrLog(b, me, "CoinBuyBtn", CoinBuyBtn);
    BindOrLog(b, me, "AdBuyBtn", AdBuyBtn);
    Listen();
}

void FoodCommodityItem::OnDestroy() {
    m_Connections.ReleaseAll();
}

void FoodCommodityItem::Listen() {
    ListenButton(m_Connections, PreviewBtn, this, &FoodCommodityItem::OnPreviewBtn);
    ListenButton(m_Connections, UseBtn, this, &FoodCommodityItem::OnUseBtn);
    ListenButton(m_Connections, CoinBuyBtn, this, &FoodCommodityItem::OnCoinBuyBtn);
    ListenButton(m_Connections, AdBuyBtn, this, &FoodCommodityItem::OnAdBuyBtn);
}

// Looked up on each call by the id in ItemFoodData instead of being kept, so that entry must be
// stored before the first call. The result may be null, which each user has to allow for.
PlayerSkinData* FoodCommodityItem::Record() const {
    return PlayerDataMgr::Instance()->GetPlayerFoodDataByID(ItemFoodData.id);
}

void FoodCommodityItem::Init(const FoodData& foodData) {
    Bind();
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Stored before Record is called below, which searches by this id.
    ItemFoodData = foodData;
    const int32_t id = foodData.id;
    gameObject()->SetName("FoodCommodityItem_" + std::to_string(id));
    PlayerSkinData* p = Record();
    const PlayerSkinData none;
    const PlayerSkinData& record = p ? *p : none;

    SetText(FoodNameText, foodData.name);
    SetText(AdNumText, CounterText(record.ad_count, foodData.unlock_num));
    SetText(CoinNumText, Tools::SplitNumber(foodData.unlock_num));
    SetText(PlayUnlockNumText, CounterText(record.play_progress, foodData.unlock_num));
    // Can be read ahead of DeriveInUse, because that call only exchanges 0 and 1 and the mask asks
    // for a state above 1.
    const int32_t lockedState = p ? record.state : 2;
    SetShown(Mask_Locked, lockedState > 1);
    SetShown(Image_RedPoint, record.previewed == 0);

    DeriveInUse(p, player->CurUsingFoodSkinId(), &PlayerDataMgr::SetPlayerFoodDataStateByID);
    // Read again from the record, since DeriveInUse may just have changed it.
    const int32_t state = p ? p->state : 2;
    SetShown(SelectedState, state == 0);
    SetShown(NotSelectedState, state == 1);
    SetShown(CoinState, state == 2);
    SetShown(AdState, state == 3);
    // State 5, the lock opened by playing, has its block under this name. Foods have no block for
    // state 4.
    SetShown(GameObjectState, state == 5);

    // The callback holds the two images rather than the card, each through its own Ref, so one
    // that has been destroyed is skipped and the other is still filled.
    const engine::Ref<engine::Image> food(Image_Food);
    const engine::Ref<engine::Image> mask(Mask_Locked);
    StoreArt::LoadFoodSprite(id,
                             engine::Action<engine::SpritePtr>([food, mask](engine::SpritePtr s) {
                                 for (engine::Image* image : {food.Get(), mask.Get()}) {
                                     if (!image)
                                         continue;
                                     image->sprite = s;
                                     // Called after the sprite is set, because the proportions are
                                     // read from it. The mask gets the same picture and size, so
                                     // it covers the food exactly in outline.
                                     Setheight(image, kItemFoodWidth);
                                 }
                             }));
}

// Sets the width and lets the height follow the sprite's proportions: a 200 by 100 sprite at width
// 180 gets 180 / 2 = 90. A sprite without width or height is left alone, which also avoids
// dividing by zero.
void FoodCommodityItem::Setheight(engine::Image* image, float targetWidth) {
    if (!image || !image->sprite || !image->rectTransform())
        return;
    const engine::Rect r = image->sprite->rect();
    if (r.width <= 0 || r.height <= 0)
        return;
    image->rectTransform()->SetSizeDelta({targetWidth, targetWidth / (r.width / r.height)});
}

void FoodCommodityItem::OnPreviewBtn() {
    const int32_t id = ItemFoodData.id;
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (ads && ads->IsAvailableNative("Food")) {
        const engine::Ref<FoodCommodityItem> self(this);
        ads->onNativeClose = engine::Action<>([self] {
            if (FoodCommodityItem* item = self.Get())
                item->Reward();
        });
        ads->ShowNative("Food");
    }
    EventManager::OnPreviewFoodSkin.BroadCastEvent(id);
    SetShown(Image_RedPoint, false);
    // Marked as looked at before the event below goes out, so that a new count of unseen foods can
    // leave this one out.
    PlayerDataMgr::Instance()->PreviewPlayerFoodData(id);
    EventManager::UpdateFoodPanelRedPointNum.BroadCastEvent();
}

void FoodCommodityItem::OnUseBtn() {
    const int32_t id = ItemFoodData.id;
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    PlayPutOnSound();
    EventManager::OnPreviewFoodSkin.BroadCastEvent(id);
    SetShown(Image_RedPoint, false);
    player->PreviewPlayerFoodData(id);
    EventManager::UpdateFoodPanelRedPointNum.BroadCastEvent();
    EventManager::OnUpdateCurSelectFood.BroadCastEvent();
    player->SetPlayerFoodDataStateByID(id, 0);
    // The food's id is stored as the one in use by the callback passed here, not directly by this
    // method. The callback captures the id alone, so it does not need the card.
    GameDataMgr::Instance()->SetCurFoodSkinSpirte(
        id, engine::Action<>([id] { PlayerDataMgr::Instance()->UpdataCurUsingFoodSkinId(id); }));
    Init(ItemFoodData);
}

void FoodCommodityItem::OnCoinBuyBtn() {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    const int32_t price = ItemFoodData.unlock_num;
    // As with cats, a price of 0 or less must not reach OnReduceCoin.
    if (price <= 0)
        return;
    if (player->Coin() < price) {
        SayNotEnoughCoins(CoinNumText, price);
        return;
    }
    // Same order as for a cat: pay, unlock, then draw, so that Init finds the new state.
    player->OnReduceCoin(price);
    GetFoodSkin();
    Init(ItemFoodData);
}

// Marks the food as owned and nothing more; paying or counting is up to the caller, and so is the
// redraw. If the food's id is the one in use, the next Init raises it to state 0.
void FoodCommodityItem::GetFoodSkin() {
    NetworkManager::Instance()->OnLogEvent("Click_unlock_ingredients",
                                           {{"food_id", ItemFoodData.id}});
    PlayerDataMgr::Instance()->SetPlayerFoodDataStateByID(ItemFoodData.id, 1);
}

void FoodCommodityItem::OnAdBuyBtn() {
    // The flag is shared with the cat cards, so a video started from any card holds this button
    // back as well.
    if (StoreArt::RewardShowing())
        return;
    NetworkManager::Instance()->OnLogEvent("Click_unlock_ingredients",
                                           {{"food_id", ItemFoodData.id}});
    const engine::Ref<FoodCommodityItem> self(this);
    // Holds a Ref, as the card may be destroyed while the video plays.
    ShowUnlockReward(engine::Action<>([self] {
        if (FoodCommodityItem* item = self.Get())
            item->Reward();
    }));
}

// Counts one finished advertisement, from the video button or from a closed native one. With a
// goal of 2, the first leaves "1/2" on the card and the second unlocks the food. Without a record
// there is nowhere to count, and nothing happens.
void FoodCommodityItem::Reward() {
    PlayerSkinData* r = Record();
    if (!r)
        return;
    ++r->ad_count;
    if (r->ad_count >= ItemFoodData.unlock_num) {
        GetFoodSkin();
        Init(ItemFoodData);
    }
    // Init runs only when the food is unlocked, so the counter is written here for the steps in
    // between.
    SetText(AdNumText, CounterText(r->ad_count, ItemFoodData.unlock_num));
}

// ---- registration -------------------------------------------------------------

void RegisterStoreComponents() {
    using engine::ComponentRegistry;
    using engine::TemplateFields;
    // The two card types need no field function, as they find their widgets by name in Bind.
    ComponentRegistry::Register<ActorCommodityItem>("ActorCommodityItem");
    ComponentRegistry::Register<FoodCommodityItem>("FoodCommodityItem");
    // The store grids do not search by name: the function passed here names the three references
    // to be filled from the template, the card to copy, the board and InsPos.
    ComponentRegistry::Register<Panel_ActorStore>("Panel_ActorStore",
                                                  [](Panel_ActorStore& g, TemplateFields& f) {
                                                      f.Reference("tempActor", g.tempActor);
                                                      f.Reference("tempBoard", g.tempBoard);
                                                      f.Reference("InsPos", g.InsPos);
                                                  });
    ComponentRegistry::Register<Panel_FoodStore>("Panel_FoodStore",
                                                 [](Panel_FoodStore& g, TemplateFields& f) {
                                                     f.Reference("tempFood", g.tempFood);
                                                     f.Reference("tempBoard", g.tempBoard);
                                                     f.Reference("InsPos", g.InsPos);
                                                 });
}

}  // namespace DemoLogic
