/*
 * Shows a pop-up together with an advertisement banner: the banner goes up in OnBeforeOpen and
 * comes down in OnPopOut, while the button and both keys end in OnSureBtn, which closes it.
 */
#include "screens/NetworkError/NetworkErrorPanel.h"

#include "core/Tools.h"
#include "core/UIConst.h"
#include "sdk/OrvaneADManager.h"
#include "ui/PopIn.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"

namespace DemoLogic {

NetworkErrorPanel::NetworkErrorPanel(ParamPtr param)
    : UIPopup(UIConst::NetworkErrorPanel, std::move(param)) {}

// Gives null when there is no UI manager, so a caller that uses the result has to check it.
NetworkErrorPanel* NetworkErrorPanel::Show() {
    UIManager* ui = UIManager::Instance();
    return ui ? ui->OpenPanel<NetworkErrorPanel>() : nullptr;
}

void NetworkErrorPanel::OnBeforeOpen(const ParamPtr& /*param*/) {
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->ShowBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===ShowBannerView===NetworkErrorPanel===OnOpen===");
}

void NetworkErrorPanel::OnOpen(const ParamPtr& /*param*/) {
    PopIn();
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
    // A key pressed while the pop-up is already closing does not close it twice, but still counts
    // as used.
    if (!Closing())
        OnSureBtn();
    return true;
}

void NetworkErrorPanel::OnPopOut() {
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->HideBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===HideBannerView===NetworkErrorPanel===Close===");
}

}  // namespace DemoLogic
