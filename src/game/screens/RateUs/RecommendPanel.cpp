/*
 * Wires the pop-up's two buttons. Both of them close it; the rate button also hands the close a
 * callback that opens the store page, so the page waits for the close.
 */
#include "screens/RateUs/RecommendPanel.h"

#include "core/PathConfig.h"
#include "core/UIConst.h"
#include "sdk/OrvaneToolsManager.h"
#include "ui/PopIn.h"
#include "ui/UIManager.h"

namespace DemoLogic {

void RecommendPanelCtrl::BindWidgets(WidgetBinder& b) {
    b.Bind("Rect_Panel", Rect_Panel);
    b.Bind("Rect_Panel/RateBtn", RateBtn);
    b.Bind("Rect_Panel/RemindLaterBtn", RemindLaterBtn);
}

RecommendPanel::RecommendPanel(ParamPtr param)
    : UIPopup(UIConst::RecommendPanel, std::move(param)) {}

void RecommendPanel::ListenButtons(bool listen) {
    if (!m_Ctrl)
        return;
    ListenClicks<RecommendPanel>(this,
                                 {{m_Ctrl->RateBtn, &RecommendPanel::OnRateBtn},
                                  {m_Ctrl->RemindLaterBtn, &RecommendPanel::OnRemindLaterBtn}},
                                 listen);
}

void RecommendPanel::OnOpen(const ParamPtr& param) {
    // Detached before attaching, so that an open of the already open pop-up does not leave each
    // button with two handlers.
    ListenButtons(false);
    ListenButtons(true);
    OpenPanelEF();
}

void RecommendPanel::OpenPanelEF() {
    if (m_Ctrl->Rect_Panel)
        PopIn();
}

void RecommendPanel::RemoveListeners() {
    ListenButtons(false);
}

bool RecommendPanel::OnBackKey() {
    // Passing null is fine here because the handler ignores its event; a handler that starts to
    // read it must change this call too.
    OnRemindLaterBtn(nullptr);
    return true;
}

void RecommendPanel::OnRateBtn(engine::PointerEventData* /*e*/) {
    Close(engine::Action<>(
        [] { OrvaneSDK::OrvaneToolsManager::TurnToStoreDetail(PathConfig::StoreAppId); }));
}

void RecommendPanel::OnRemindLaterBtn(engine::PointerEventData* /*e*/) {
    Close();
}

}  // namespace DemoLogic
