#pragma once
// The pop-up shown when the player asks for a rewarded advertisement and none
// is ready (and when start-up could not get the song list). It only informs:
// its one button closes it.

#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIPopup.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

class NetworkErrorPanelCtrl : public UIBasePanelCtrl {
  public:
    UIButton* SureBtn = nullptr;
    /// The pop-up body that pops in and out.
    engine::RectTransform* Rect_Panel = nullptr;

    void BindWidgets(WidgetBinder& b) override {
        b.Bind("Rect_Panel/SureBtn", SureBtn);
        b.Bind("Rect_Panel", Rect_Panel);
    }
};

class NetworkErrorPanel : public UIPopup<NetworkErrorPanelCtrl> {
  public:
    explicit NetworkErrorPanel(ParamPtr param);

    /// Opens the pop-up.
    static NetworkErrorPanel* Show();

    /// As the button: the pop-up closes.
    bool OnBackKey() override;
    bool OnPressKey() override;

    /// The body's natural scale (zero until first measured).
    engine::Vector3 NaturalScale() const { return RestScale(); }

  protected:
    /// The banner is asked for before the panel opens, also without a controller.
    void OnBeforeOpen(const ParamPtr& param) override;
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;
    void OnPopOut() override;

  private:
    void OnSureBtn();
};

}  // namespace DemoLogic
