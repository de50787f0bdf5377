#include "screens/Main/PanelLinks.h"

#include "engine/Log.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/Sign/SignPanel.h"
#include "screens/Store/StorePanel.h"
#include "ui/UIManager.h"

namespace DemoLogic::PanelLinks {

namespace {

void NotBuilt(const std::string& panel) {
    engine::Log("PanelLinks: " + panel + " is not built yet; it opens here once it is");
}

}  // namespace

void OpenLoadingMusicPanel(const std::string& musicName, engine::Action<> openAction,
                           engine::Action<> closeAction) {
    LoadingMusicPanel::Show(musicName, std::move(openAction), std::move(closeAction));
}

void OpenNetworkErrorPanel() {
    NetworkErrorPanel::Show();
}

void OpenSignPanel() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<SignPanel>();
}

void OpenGuidePanel() {
    NotBuilt("GuidePanel");
}

void OpenSettingPanel() {
    NotBuilt("SettingPanel");
}

void OpenMusicListPanel() {
    NotBuilt("MusicListPanel");
}

void OpenStorePanel() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<StorePanel>();
}

void OpenRecommendPanel() {
    NotBuilt("RecommendPanel");
}

}  // namespace DemoLogic::PanelLinks
