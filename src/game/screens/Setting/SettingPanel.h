#pragma once
// The settings screen, opened from the home screen: the sound switch, the
// rate-and-review button, the privacy-policy and terms links, the version,
// and two hidden developer entries (the auto-catch toggle and a version
// button that opens the frame-rate display on its fifth tap). Closing it
// returns to the home screen.

#include <vector>

#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/Widgets.h"

namespace DemoLogic {

class UIButton;
class UISlider;

/// The widgets of resources/UI/SettingPanel.json; owned by the panel's root.
class SettingPanelCtrl : public UIBasePanelCtrl {
  public:
    /// The auto-catch switch (hidden developer entry).
    engine::Toggle* DebugTog = nullptr;
    UIButton* CloseBtn = nullptr;
    engine::GameObject* SoundOpenIcon = nullptr;
    engine::GameObject* SoundCloseIcon = nullptr;
    UIButton* SoundBtn = nullptr;
    /// Tinted by the sound state.
    engine::Image* SoundBtnBg = nullptr;
    /// Kept in the template (hidden); nothing is attached to them.
    UIButton* ResetBtn = nullptr;
    engine::Text* Text_SensitivityValue = nullptr;
    UISlider* Slider_Sensitivity = nullptr;
    UIButton* RateAndReviewlBtn = nullptr;
    UIButton* PrivatePolicyBtn = nullptr;
    UIButton* AboutUsBtn = nullptr;
    /// Opens the audio calibration.
    UIButton* CalibrateBtn = nullptr;
    /// Hidden developer entry: counts taps.
    UIButton* VersionBtn = nullptr;
    engine::Text* VersionText = nullptr;
    /// Slide in from the left / right on every open.
    std::vector<engine::RectTransform*> RectList_Lf;
    std::vector<engine::RectTransform*> RectList_Rt;
    engine::RectTransform* TitleRect = nullptr;
    engine::RectTransform* ContentRect = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class SettingPanel : public UIPanel<SettingPanelCtrl> {
  public:
    /// Tint of the sound switch while sound is on / off.
    static constexpr engine::Color kSoundOnColor{1, 0.72f, 0.72f, 1};
    static constexpr engine::Color kSoundOffColor{0.3f, 0.3f, 0.3f, 1};
    /// The version-button tap that opens the frame-rate display.
    static constexpr int kShowFpsTap = 5;
    /// Distance (canvas units) and seconds of the rows' slide-in.
    static constexpr float kSlideDistance = 300;
    static constexpr float kSlideSeconds = 0.3f;

    explicit SettingPanel(ParamPtr param);

    /// Removes the click handlers, then closes; `callBack` runs once hidden.
    void Close(engine::Action<> callBack = {}) override;
    /// Esc does what the close button does.
    bool OnBackKey() override;

    void OnCloseBtn(engine::PointerEventData* e);
    void OnSoundBtn(engine::PointerEventData* e);
    void OnRateAndReviewlBtn(engine::PointerEventData* e);
    void OnPrivatePolicyBtn(engine::PointerEventData* e);
    void OnAboutUsBtn(engine::PointerEventData* e);
    void OnCalibrateBtn(engine::PointerEventData* e);
    void OnVersionBtn(engine::PointerEventData* e);
    void OnDebugTogChange(engine::PointerEventData* e);

    SettingPanelCtrl* CtrlView() const { return m_Ctrl; }
    /// Taps on the version button since the app started (never reset).
    int ClickVersionNum() const { return m_ClickVersionNum; }

  protected:
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void ListenButtons(bool listen);
    void StatusBarResize();
    void OpenPanelEF();
    void SoundViewSwitch(int isOpen);
    void UpdataDebugTog();

    int m_ClickVersionNum = 0;
};

}  // namespace DemoLogic
