/*
 * Maps plain functions to concrete panel types, whose headers are included here and not in
 * PanelLinks.h, so callers compile without them. The song-loading and network pop-ups go through
 * their own Show; the others are opened by type through UIManager, with no parameter. No function
 * returns the panel or keeps it.
 */
#include "screens/Main/PanelLinks.h"

#include "engine/Log.h"
#include "screens/Calibration/CalibrationPanel.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/MusicList/MusicListPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/RateUs/RecommendPanel.h"
#include "screens/Setting/SettingPanel.h"
#include "screens/Sign/SignPanel.h"
#include "screens/Store/StorePanel.h"
#include "ui/UIManager.h"

namespace DemoLogic::PanelLinks {

void OpenLoadingMusicPanel(const std::string& musicName, engine::Action<> openAction,
                           engine::Action<> closeAction) {
    // The returned panel is dropped: the caller follows the load through its two actions alone.
    LoadingMusicPanel::Show(musicName, std::move(openAction), std::move(closeAction));
}

void OpenNetworkErrorPanel() {
    NetworkErrorPanel::Show();
}

void OpenSignPanel() {
    // Without a UI manager the request is quietly ignored.
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<SignPanel>();
}

void OpenGuidePanel() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<GuidePanel>();
}

void OpenSettingPanel() {
    UIManager::Instance()->OpenPanel<SettingPanel>();
}

void OpenMusicListPanel() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<MusicListPanel>();
}

void OpenStorePanel() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<StorePanel>();
}

void OpenCalibrationPanel() {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenPanel<CalibrationPanel>();
}

void OpenRecommendPanel() {
    UIManager::Instance()->OpenPanel<RecommendPanel>();
}

}  // namespace DemoLogic::PanelLinks
