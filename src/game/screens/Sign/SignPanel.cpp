/*
 * Runs the sign-in pop-up from opening to claim. Opening turns the player's running count of
 * sign-ins into a day of the cycle and gives each card its look. Coins are paid by GetReward,
 * single or doubled, and the cat or its coin substitute by OnGetActorBtn; both ask CanClaim first
 * and end in MarkClaimed, which moves the count on and sets the flag that blocks a second claim.
 * The ways out share CloseAndUpdateSignBtn, which announces a claimed day from the close callback.
 */
#include "screens/Sign/SignPanel.h"

#include <array>
#include <string>
#include <vector>

#include "assets/ComponentRegistry.h"
#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/GlobalEnum.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Sign/SignItem.h"
#include "sdk/OrvaneADManager.h"
#include "ui/PopIn.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

namespace {

constexpr int kCycle = 5;
// Days count from 0 here, so 4 is the fifth card and also the first index past the end of kCoins.
constexpr int kCatDay = 4;
constexpr std::array<int, 4> kCoins{500, 1000, 1500, 2000};

void DebugRed(const std::string& text) {
    Tools::Debug(GlobalEnum::DebugColor::Red, text);
}
}  // namespace

void SignPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("Rect_Panel", Rect_Panel);
    b.Bind("Rect_Panel/Btn_Close", Btn_Close);
    b.Bind("Rect_Panel/Btn_GetActor", Btn_GetActor);
    b.Bind("Rect_Panel/Btn_Claim", Btn_Claim);
    b.Bind("Rect_Panel/Btn_AdClaim", Btn_AdClaim);
    b.Bind("Rect_Panel/Image_Claimed", Image_Claimed);
    // Emptied first, so that binding again does not list a card twice. OnOpen and MarkClaimed take
    // the position in signItemList as the day, hence the cards must be added in day order.
    signItemList.clear();
    signItemBtnList.clear();
    for (int day = 1; day <= kCycle; ++day) {
        const std::string path = "Rect_Panel/Days/Day" + std::to_string(day);
        SignItem* item = nullptr;
        b.Bind(path, item);
        if (!item)
            continue;
        item->BindParts(b, path);
        signItemList.push_back(item);
        if (!item->isDay5 && item->UIButton)
            signItemBtnList.push_back(item->UIButton);
    }
}

SignPanel::SignPanel(ParamPtr param) : UIPopup(UIConst::SignPanel, std::move(param)) {}

int SignPanel::CoinsOf(int dayInCycle, int isDouble) {
    // The cat day and any day out of range pay 0; a negative one is caught before the cast to an
    // unsigned index. Day 2 with isDouble 1 gives 1500 * 2 = 3000.
    if (dayInCycle < 0 || dayInCycle >= static_cast<int>(kCoins.size()))
        return 0;
    return kCoins[static_cast<size_t>(dayInCycle)] * (isDouble == 1 ? 2 : 1);
}

void SignPanel::ListenButtons(bool listen) {
    ListenClicks<SignPanel>(this,
                            {
                                {m_Ctrl->Btn_Close, &SignPanel::OnCloseBtn},
                                {m_Ctrl->Btn_Claim, &SignPanel::OnClaimBtn},
                                {m_Ctrl->Btn_AdClaim, &SignPanel::OnAdClaimBtn},
                                {m_Ctrl->Btn_GetActor, &SignPanel::OnGetActorBtn},
                            },
                            listen);
    // The coin cards share one handler, which goes by whether the pressed button is switched on.
    for (UIButton* day : m_Ctrl->signItemBtnList)
        ListenClicks<SignPanel>(this, {{day, &SignPanel::OnDayBtn}}, listen);
}

void SignPanel::RemoveListeners() {
    if (m_Ctrl)
        ListenButtons(false);
}

void SignPanel::OnBeforeOpen(const ParamPtr& /*param*/) {
    // OnPopOut takes the banner down again, so the two must stay a pair.
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->ShowBannerView();
    DebugRed("===ShowBannerView===SignPanel===OnOpen===");
}

void SignPanel::OnOpen(const ParamPtr& /*param*/) {
    ++m_OpenCount;
    // An open of the open panel must not add a second set of listeners.
    RemoveListeners();
    ListenButtons(true);
    PopIn();

    const int32_t signDay = PlayerDataMgr::Instance()->SignDay();
    // The second modulo keeps the result within 0 to 4 for a negative count too: 7 gives 2, and -1
    // gives (-1 + 5) % 5 = 4.
    const int d = static_cast<int>(((signDay % kCycle) + kCycle) % kCycle);
    currentIndex = d;
    for (size_t i = 0; i < m_Ctrl->signItemList.size(); ++i) {
        SignItem* item = m_Ctrl->signItemList[i];
        // Comes before the look is set, because SetCurrent and SetFuture depend on the reward
        // chosen here.
        if (item->isDay5)
            item->loadActor();
        const int day = static_cast<int>(i);
        if (day == d)
            item->SetCurrent();
        else if (day > d)
            item->SetFuture();
        else
            item->SetGot();
    }
    // Either the cat button or the two coin buttons show. OnPressKey relies on this, as it picks
    // the claim by which button is visible.
    SetShown(m_Ctrl->Btn_GetActor, d == kCatDay);
    SetShown(m_Ctrl->Btn_Claim, d != kCatDay);
    SetShown(m_Ctrl->Btn_AdClaim, d != kCatDay);
    SetShown(m_Ctrl->Image_Claimed, false);
}

bool SignPanel::CanClaim() const {
    // One reward a day: the claim buttons, a day's card and an advertisement's
    // completion may all arrive in one frame, or a tap during the pop-out.
    const UIManager* ui = UIManager::Instance();
    return m_Ctrl && ui && ui->IsOpen(this) && !Closing() &&
           PlayerDataMgr::Instance()->GetSignReward() == 0;
}

void SignPanel::MarkClaimed() {
    SetShown(m_Ctrl->Image_Claimed, true);
    // currentIndex was fixed at opening, so raising the count below does not move the tick to
    // another card.
    if (static_cast<size_t>(currentIndex) < m_Ctrl->signItemList.size())
        m_Ctrl->signItemList[static_cast<size_t>(currentIndex)]->SetGot();
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    player->OnAddSignDay();
    // From here on CanClaim refuses, since it wants this value to be 0.
    player->OnChangeGetSignReward(1);
}

bool SignPanel::GetReward(int isDouble) {
    // Asked before the log, the sound and the coins, so a refused claim has no effect at all.
    if (!CanClaim())
        return false;
    NetworkManager::Instance()->OnLogEvent("Click_Box", {{"days", currentIndex + 1}});
    EffectsAudioMgr::Instance()->Play("Audio/1006", false, 1, nullptr);
    if (const int coins = CoinsOf(currentIndex, isDouble); coins > 0)
        PlayerDataMgr::Instance()->OnAddCoin(coins);
    // With both buttons hidden, OnPressKey falls through to closing the panel.
    SetShown(m_Ctrl->Btn_Claim, false);
    SetShown(m_Ctrl->Btn_AdClaim, false);
    MarkClaimed();
    return true;
}

void SignPanel::CloseAndUpdateSignBtn() {
    Close(engine::Action<>([] {
        // Read when the callback runs, not at the tap; if the reward is still untaken, nothing is
        // sent.
        if (PlayerDataMgr::Instance()->GetSignReward() == 1)
            EventManager::UpdateSignBtn.BroadCastEvent();
    }));
}

void SignPanel::OnCloseBtn(engine::PointerEventData* /*e*/) {
    CloseAndUpdateSignBtn();
}

bool SignPanel::OnPressKey() {
    if (!m_Ctrl)
        return false;
    const auto shown = [](const UIButton* b) { return b && b->gameObject()->activeInHierarchy(); };
    if (shown(m_Ctrl->Btn_Claim))
        OnClaimBtn(nullptr);
    else if (shown(m_Ctrl->Btn_GetActor))
        OnGetActorBtn(nullptr);
    else
        return OnBackKey();  // claimed: A closes, as the red cross does
    return true;
}

bool SignPanel::OnBackKey() {
    CloseAndUpdateSignBtn();
    return true;
}

void SignPanel::OnClaimBtn(engine::PointerEventData* /*e*/) {
    // The result is ignored on purpose of the flow: the panel closes whether or not coins were
    // paid.
    GetReward(0);
    CloseAndUpdateSignBtn();
}

void SignPanel::OnDayBtn(engine::PointerEventData* e) {
    // Only today's card claims; the others are shown but switched off.
    if (e && e->pointerPress) {
        const auto* day = e->pointerPress->GetComponent<UIButton>();
        if (!day || !day->IsInteractable())
            return;
    }
    OnClaimBtn(e);
}

void SignPanel::OnAdClaimBtn(engine::PointerEventData* /*e*/) {
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (!ads || !ads->IsAvailableRewardVideo("sign")) {
        PanelLinks::OpenNetworkErrorPanel();
        return;
    }
    // The copy ties the reward to this open: armed in open 3, it pays nothing once the panel has
    // reached open 4.
    const int open = m_OpenCount;
    ads->onRewardComplete = engine::Action<>([this, open] {
        if (open != m_OpenCount)
            return;
        // Only a paid claim closes the panel; a completion that CanClaim refuses does nothing
        // more.
        if (GetReward(1))
            CloseAndUpdateSignBtn();
    });
    // Closed before the end: no reward, and the panel stays open.
    ads->onRewardClose = engine::Action<>([] {});
    ads->ShowRewardVideo("sign");
}

void SignPanel::OnGetActorBtn(engine::PointerEventData* /*e*/) {
    if (!CanClaim())
        return;
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    // Asked again now: a skin won by other means since the layout is not won twice.
    const ActorData* actor = StoreDataMgr::Instance()->GetCurGetActorData_CheckIn();
    NetworkManager::ParamDic params{{"days", kCycle}};
    // The new cat is recorded as in use (state 0) and as already looked at, and becomes the
    // current skin before the event tells listeners to change cats.
    if (actor) {
        const int id = actor->id;
        EffectsAudioMgr::Instance()->Play("Audio/1007", false, 1, nullptr);
        player->SetPlayerActorDataStateByID(id, 0);
        player->PreviewPlayerActorData(id);
        player->UpdataCurUsingActorSkinId(id, true);
        EventManager::OnChangeActorSkin.BroadCastEvent(id, GlobalEnum::ActorDir::Left);
        params.push_back({"skin_id", id});
    } else {
        EffectsAudioMgr::Instance()->Play("Audio/1006", false, 1, nullptr);
        player->OnAddCoin(kDay5Coins);
    }
    NetworkManager::Instance()->OnLogEvent("Click_Box", params);
    // Unlike a coin claim, this one leaves the panel open, so the claimed card stays in view until
    // the player closes it.
    SetShown(m_Ctrl->Btn_GetActor, false);
    MarkClaimed();
}

void SignPanel::OnPopOut() {
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->HideBannerView();
    DebugRed("===HideBannerView===SignPanel===Close===");
}

}  // namespace DemoLogic
