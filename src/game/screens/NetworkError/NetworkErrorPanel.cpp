#include "screens/NetworkError/NetworkErrorPanel.h"

#include "core/Tools.h"
#include "core/UIConst.h"
#include "sdk/OrvaneADManager.h"
#include "ui/PopIn.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"

namespace DemoLogic {

NetworkErrorPanel::NetworkErrorPanel(ParamPtr param)
    : UIBasePanel(UIBasePanelCtrl::RegisteredFor<NetworkErrorPanelCtrl>(UIConst::NetworkErrorPanel,
                                                                        "NetworkErrorPanelCtrl"),
                  std::move(param)) {}

NetworkErrorPanel* NetworkErrorPanel::Show() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->OpenPanel<NetworkErrorPanel>() : nullptr;
}

void NetworkErrorPanel::OnOpen(const ParamPtr& param) {
    m_Ctrl = Ctrl<NetworkErrorPanelCtrl>();
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->ShowBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===ShowBannerView===NetworkErrorPanel===OnOpen===");
    UIBasePanel::OnOpen(param);
    if (!m_Ctrl)
        return;
    PopIn(m_Ctrl->Rect_Panel, vec, m_Closing, kPopSeconds);
    // An open of the open pop-up must not add a second listener.
    RemoveListeners();
    m_Listeners +=
        m_Ctrl->SureBtn->onClick.Connect(engine::Action<>(this, &NetworkErrorPanel::OnSureBtn));
}

void NetworkErrorPanel::RemoveListeners() {
    m_Listeners.ReleaseAll();
}

void NetworkErrorPanel::OnSureBtn() {
    Close();
}

bool NetworkErrorPanel::OnPressKey() {
    return OnBackKey();  // its one button, OK
}

bool NetworkErrorPanel::OnBackKey() {
    if (!m_Closing)
        OnSureBtn();
    return true;
}

void NetworkErrorPanel::Close(engine::Action<> callBack) {
    UIManager* ui = UIManager::Instance();
    if (!m_Ctrl || !ui || !ui->IsOpen(this)) {
        UIBasePanel::Close(std::move(callBack));
        return;
    }
    if (m_Closing) {
        AwaitClose(std::move(callBack));
        return;
    }
    RemoveListeners();
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->HideBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===HideBannerView===NetworkErrorPanel===Close===");
    PopOut(m_Ctrl->Rect_Panel, m_Closing, kPopSeconds, engine::Action<>([this, callBack] {
               m_Closing = nullptr;
               UIBasePanel::Close(callBack);
           }));
}

}  // namespace DemoLogic
