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
    : UIBasePanel(UIBasePanelCtrl::RegisteredFor<RecommendPanelCtrl>(UIConst::RecommendPanel,
                                                                     "RecommendPanelCtrl"),
                  std::move(param)) {}

void RecommendPanel::ListenButtons(bool listen) {
    if (!m_Ctrl)
        return;
    ListenClicks<RecommendPanel>(this,
                                 {{m_Ctrl->RateBtn, &RecommendPanel::OnRateBtn},
                                  {m_Ctrl->RemindLaterBtn, &RecommendPanel::OnRemindLaterBtn}},
                                 listen);
}

void RecommendPanel::OnOpen(const ParamPtr& param) {
    UIBasePanel::OnOpen(param);
    m_Ctrl = Ctrl<RecommendPanelCtrl>();
    if (!m_Ctrl)
        return;
    ListenButtons(false);
    ListenButtons(true);
    OpenPanelEF();
}

void RecommendPanel::OpenPanelEF() {
    if (m_Ctrl->Rect_Panel)
        PopIn(m_Ctrl->Rect_Panel, vec, m_Closing, kPopSeconds);
}

void RecommendPanel::RemoveListeners() {
    ListenButtons(false);
}

void RecommendPanel::Close(engine::Action<> callBack) {
    UIManager* ui = UIManager::Instance();
    if (!m_Ctrl || !m_Ctrl->Rect_Panel || !ui || !ui->IsOpen(this)) {
        UIBasePanel::Close(std::move(callBack));
        return;
    }
    if (m_Closing) {
        AwaitClose(std::move(callBack));
        return;
    }
    RemoveListeners();
    PopOut(m_Ctrl->Rect_Panel, m_Closing, kPopSeconds, engine::Action<>([this, callBack] {
               m_Closing = nullptr;
               UIBasePanel::Close(callBack);
           }));
}

bool RecommendPanel::OnBackKey() {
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
