#pragma once
// The daily sign-in: five days in a cycle, coins on days 1 to 4 (doubled by a
// rewarded advertisement) and a cat skin on day 5, or 5000 coins when no
// sign-in cat is left. One claim per day, however the taps and the
// advertisement arrive; the main screen decides when it opens.

#include <vector>

#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIPopup.h"

namespace DemoLogic {

class SignItem;
class UIButton;

/// The widgets of resources/UI/SignPanel.json; owned by the panel's root.
class SignPanelCtrl : public UIBasePanelCtrl {
  public:
    UIButton* Btn_Close = nullptr;
    UIButton* Btn_GetActor = nullptr;
    UIButton* Btn_Claim = nullptr;
    UIButton* Btn_AdClaim = nullptr;
    /// The five days, in day order; the last is the cat day.
    std::vector<SignItem*> signItemList;
    /// The coin days' buttons (the cat day claims through Btn_GetActor only).
    std::vector<UIButton*> signItemBtnList;
    engine::GameObject* Image_Claimed = nullptr;
    engine::RectTransform* Rect_Panel = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class SignPanel : public UIPopup<SignPanelCtrl> {
  public:
    /// Coins of the cat day when no sign-in cat skin is left.
    static constexpr int kDay5Coins = 5000;

    explicit SignPanel(ParamPtr param);

    /// Coins of day `dayInCycle` (0 to 3; 0 for the cat day), doubled by `isDouble` 1.
    static int CoinsOf(int dayInCycle, int isDouble);

    bool OnBackKey() override;
    bool OnPressKey() override;

    /// Pays today's coins (doubled when `isDouble` is 1) and marks the day
    /// claimed. Returns false, paying nothing, when today's reward is already
    /// taken or the panel is closing or closed.
    bool GetReward(int isDouble);

    void OnCloseBtn(engine::PointerEventData* e);
    void OnClaimBtn(engine::PointerEventData* e);
    void OnDayBtn(engine::PointerEventData* e);
    void OnAdClaimBtn(engine::PointerEventData* e);
    void OnGetActorBtn(engine::PointerEventData* e);

    SignPanelCtrl* CtrlView() const { return m_Ctrl; }
    int CurrentIndex() const { return currentIndex; }

  protected:
    /// The banner is asked for before the panel opens, also without a controller.
    void OnBeforeOpen(const ParamPtr& param) override;
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;
    void OnPopOut() override;

  private:
    void ListenButtons(bool listen);
    bool CanClaim() const;
    void MarkClaimed();
    /// Closes, then tells the main screen when today's reward is taken.
    void CloseAndUpdateSignBtn();

    int currentIndex = 0;
    /// Counts opens, so an advertisement armed in one open pays only in it.
    int m_OpenCount = 0;
};

}  // namespace DemoLogic
