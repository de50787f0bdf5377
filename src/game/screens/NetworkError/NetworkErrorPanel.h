#pragma once
// The pop-up shown when the player asks for a rewarded advertisement and none
// is ready (and when start-up could not get the song list). It only informs:
// its one button closes it.

#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"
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

class NetworkErrorPanel : public UIBasePanel {
  public:
    /// Seconds of the pop-in and the shrink.
    static constexpr float kPopSeconds = 0.3f;

    explicit NetworkErrorPanel(ParamPtr param);

    /// Opens the pop-up.
    static NetworkErrorPanel* Show();

    /// Shrinks the pop-up away, then hides it; `callBack` runs once it is hidden.
    void Close(engine::Action<> callBack = {}) override;
    /// As the button: the pop-up closes.
    bool OnBackKey() override;
    bool OnPressKey() override;

    /// The body's natural scale (zero until first measured).
    engine::Vector3 NaturalScale() const { return vec; }

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void OnSureBtn();

    NetworkErrorPanelCtrl* m_Ctrl = nullptr;
    engine::Vector3 vec{0, 0, 0};
    /// The shrink; set while it runs.
    engine::TweenPtr m_Closing;
};

}  // namespace DemoLogic
