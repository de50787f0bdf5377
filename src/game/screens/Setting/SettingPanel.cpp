/*
 * Runs the settings screen. Each open fits the layout under the status bar, slides the rows in,
 * hides the play field behind the panel and then sets the switches from PlayerDataMgr and
 * GameRoot, which hold the real state. The click handlers change that state first and refresh the
 * view afterwards. The debug toggle and the version button both open DebugPanel and both broadcast
 * OnCloseFps to end the display. The way back to the home screen runs in the close callback.
 */
#include "screens/Setting/SettingPanel.h"

#include "core/EventManager.h"
#include "core/PathConfig.h"
#include "core/UIConst.h"
#include "data/PlayerDataMgr.h"
#include "engine/Application.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameRoot.h"
#include "screens/Debug/DebugPanel.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/RateUs/RateUsPanel.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneToolsManager.h"
#include "tween/Tween.h"
#include "ui/UIEvent.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"

namespace DemoLogic {

namespace {}  // namespace

void SettingPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("TitleRect", TitleRect);
    b.Bind("TitleRect/CloseBtn", CloseBtn);
    b.Bind("ContentRect", ContentRect);
    b.Bind("ContentRect/SoundRow/SoundBtn", SoundBtn);
    // The same object is bound twice: above as the button that takes clicks, here as the image
    // that SoundViewSwitch tints.
    b.Bind("ContentRect/SoundRow/SoundBtn", SoundBtnBg);
    b.Bind("ContentRect/SoundRow/SoundBtn/SoundOpenIcon", SoundOpenIcon);
    b.Bind("ContentRect/SoundRow/SoundBtn/SoundCloseIcon", SoundCloseIcon);
    b.Bind("ContentRect/SensitivityRow/Slider_Sensitivity", Slider_Sensitivity);
    b.Bind("ContentRect/SensitivityRow/Text_SensitivityValue", Text_SensitivityValue);
    b.Bind("ContentRect/SensitivityRow/ResetBtn", ResetBtn);
    b.Bind("ContentRect/RateAndReviewlBtn", RateAndReviewlBtn);
    b.Bind("ContentRect/PrivatePolicyBtn", PrivatePolicyBtn);
    b.Bind("ContentRect/AboutUsBtn", AboutUsBtn);
    b.Bind("ContentRect/CalibrateBtn", CalibrateBtn);
    b.Bind("ContentRect/VersionBtn", VersionBtn);
    b.Bind("ContentRect/VersionBtn/VersionText", VersionText);
    b.Bind("ContentRect/DebugTog", DebugTog);

    // These two lists only feed the slide-in of OpenPanelEF. A row named in neither, such as
    // SensitivityRow or VersionBtn, stays still.
    b.BindList({"ContentRect/SoundRow", "ContentRect/PrivatePolicyBtn", "ContentRect/CalibrateBtn"},
               RectList_Lf);
    b.BindList({"ContentRect/RateAndReviewlBtn", "ContentRect/AboutUsBtn"}, RectList_Rt);
}

SettingPanel::SettingPanel(ParamPtr param) : UIPanel(UIConst::SettingPanel, std::move(param)) {}

void SettingPanel::ListenButtons(bool listen) {
    // Reads m_Ctrl without a check, so callers must make sure that the widgets exist, as
    // RemoveListeners does.
    ListenClicks<SettingPanel>(this,
                               {
                                   {m_Ctrl->CloseBtn, &SettingPanel::OnCloseBtn},
                                   {m_Ctrl->SoundBtn, &SettingPanel::OnSoundBtn},
                                   {m_Ctrl->RateAndReviewlBtn, &SettingPanel::OnRateAndReviewlBtn},
                                   {m_Ctrl->PrivatePolicyBtn, &SettingPanel::OnPrivatePolicyBtn},
                                   {m_Ctrl->AboutUsBtn, &SettingPanel::OnAboutUsBtn},
                                   {m_Ctrl->CalibrateBtn, &SettingPanel::OnCalibrateBtn},
                                   {m_Ctrl->VersionBtn, &SettingPanel::OnVersionBtn},
                               },
                               listen);
    if (!m_Ctrl->DebugTog)
        return;
    const UIEvent::Notify toggle(this, &SettingPanel::OnDebugTogChange);
    if (listen)
        ListenPointer(m_Ctrl->DebugTog->gameObject(), engine::EventTriggerType::PointerClick,
                      toggle);
}

void SettingPanel::OnOpen(const ParamPtr& param) {
    StatusBarResize();
    OpenPanelEF();
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->ShowBannerView();
    // An open of the open screen must not add a second set of handlers.
    ListenButtons(false);
    ListenButtons(true);
    // The background and the cats would otherwise stay visible behind the panel. The close code
    // here does not show them again.
    if (GameRoot* root = GameRoot::Instance()) {
        SetShown(root->BgGameObject, false);
        SetShown(root->ActorCtrl, false);
    }
    SoundViewSwitch(PlayerDataMgr::Instance()->OpenEffectSound());
    UpdataDebugTog();
    if (m_Ctrl->VersionText)
        m_Ctrl->VersionText->text = OrvaneSDK::OrvaneToolsManager::GetAppVersion();
}

void SettingPanel::RemoveListeners() {
    if (m_Ctrl)
        ListenButtons(false);
}

void SettingPanel::Close(engine::Action<> callBack) {
    // The base close removes the click handlers before it runs `callBack`; the
    // banner stays up until the home screen hides it.
    UIBasePanel::Close(std::move(callBack));
}

bool SettingPanel::OnBackKey() {
    OnCloseBtn(nullptr);
    return true;
}

void SettingPanel::StatusBarResize() {
    FitUnderStatusBar(m_Ctrl->TitleRect, m_Ctrl->ContentRect,
                      OrvaneSDK::OrvaneToolsManager::GetStatusBarHeight());
}

void SettingPanel::OpenPanelEF() {
    // Shifts each row by `from` and then tweens it by the opposite amount, so it ends where the
    // template put it. A left row resting at x = 40 jumps to -260 and moves 300 to the right, back
    // to 40. The end point depends on both steps using the same distance. Null entries are
    // skipped.
    const auto slide = [](const std::vector<engine::RectTransform*>& list, float from) {
        for (engine::RectTransform* r : list) {
            if (!r)
                continue;
            engine::Vector3 p = r->localPosition();
            p.x += from;
            r->SetLocalPosition(p);
            engine::Tween::BlendableLocalMoveBy(r, {-from, 0, 0}, kSlideSeconds);
        }
    };
    slide(m_Ctrl->RectList_Lf, -kSlideDistance);
    slide(m_Ctrl->RectList_Rt, kSlideDistance);
}

// Expects 1 for on and 0 for off. With another value neither icon shows and the button takes the
// off tint.
void SettingPanel::SoundViewSwitch(int isOpen) {
    SetShown(m_Ctrl->SoundOpenIcon, isOpen == 1);
    SetShown(m_Ctrl->SoundCloseIcon, isOpen == 0);
    if (m_Ctrl->SoundBtnBg)
        m_Ctrl->SoundBtnBg->color = isOpen == 1 ? kSoundOnColor : kSoundOffColor;
}

void SettingPanel::UpdataDebugTog() {
    GameRoot* root = GameRoot::Instance();
    // Set without a notification, so that showing the stored flag is not taken for a change made
    // by the player.
    if (m_Ctrl->DebugTog && root)
        m_Ctrl->DebugTog->SetIsOnWithoutNotify(root->isDebug);
}

void SettingPanel::OnCloseBtn(engine::PointerEventData* /*e*/) {
    Close(engine::Action<>([] {
        UIManager::Instance()->OpenPanel<UiMainPanel>(
            std::make_shared<UiMainPanelParm>(0, false, true));
    }));
}

void SettingPanel::OnSoundBtn(engine::PointerEventData* /*e*/) {
    PlayerDataMgr* player = PlayerDataMgr::Instance();
    player->OnChangeEffectSoundSwitch();
    // The value is read back after the switch, so the icons follow the stored setting and not a
    // guess made from the old view.
    if (m_Ctrl)
        SoundViewSwitch(player->OpenEffectSound());
}

void SettingPanel::OnRateAndReviewlBtn(engine::PointerEventData* /*e*/) {
    if (PlayerDataMgr::Instance()->HasRated() == 0)
        UIManager::Instance()->OpenPanel<RateUsPanel>();
    else  // rated once already: the row still leads somewhere, to the store page
        OrvaneSDK::OrvaneToolsManager::TurnToStoreDetail(PathConfig::StoreAppId);
}

void SettingPanel::OnPrivatePolicyBtn(engine::PointerEventData* /*e*/) {
    engine::Application::OpenURL(PathConfig::AndroidPolicyUrl());
}

void SettingPanel::OnAboutUsBtn(engine::PointerEventData* /*e*/) {
    engine::Application::OpenURL(PathConfig::AndroidAboutUsUrl());
}

void SettingPanel::OnCalibrateBtn(engine::PointerEventData* /*e*/) {
    PanelLinks::OpenCalibrationPanel();
}

void SettingPanel::OnVersionBtn(engine::PointerEventData* /*e*/) {
    // Taps 1 to 4 only count. Tap 5 turns the display on and opens DebugPanel; tap 6 and every
    // later one turn it off. As the count only grows, this button cannot turn the display on a
    // second time.
    ++m_ClickVersionNum;
    if (m_ClickVersionNum < kShowFpsTap)
        return;
    GameRoot* root = GameRoot::Instance();
    if (m_ClickVersionNum == kShowFpsTap) {
        if (root)
            root->isShowFps = true;
        UIManager::Instance()->OpenPanel<DebugPanel>();
        return;
    }
    if (root)
        root->isShowFps = false;
    EventManager::OnCloseFps.BroadCastEvent();
}

void SettingPanel::OnDebugTogChange(engine::PointerEventData* /*e*/) {
    // The state comes from the toggle, not from the event. Without widgets it counts as off, which
    // clears the flag and closes the display.
    const bool on = m_Ctrl && m_Ctrl->DebugTog && m_Ctrl->DebugTog->isOn();
    if (GameRoot* root = GameRoot::Instance())
        root->isDebug = on;
    if (on)
        UIManager::Instance()->OpenPanel<DebugPanel>();
    else
        EventManager::OnCloseFps.BroadCastEvent();
}

}  // namespace DemoLogic
