#pragma once
// The recommendation pop-up, shown once per player after a few wins: rate
// (the store page once the pop-up has shrunk away) or remind later.

#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIPopup.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

class RecommendPanelCtrl : public UIBasePanelCtrl {
  public:
    UIButton* RateBtn = nullptr;
    UIButton* RemindLaterBtn = nullptr;
    /// The dialog box that scales in and out.
    engine::RectTransform* Rect_Panel = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class RecommendPanel : public UIPopup<RecommendPanelCtrl> {
  public:
    explicit RecommendPanel(ParamPtr param);

    /// Esc reminds later.
    bool OnBackKey() override;

    void OnRateBtn(engine::PointerEventData* e);
    void OnRemindLaterBtn(engine::PointerEventData* e);

    RecommendPanelCtrl* CtrlView() const { return m_Ctrl; }

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void OpenPanelEF();
    void ListenButtons(bool listen);
};

}  // namespace DemoLogic
