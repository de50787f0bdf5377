#pragma once
// Where the home and results screens open the panels that other screens own.
// Each panel is opened from exactly one function here, so joining a screen
// that is not built yet is a one-line change in PanelLinks.cpp.

#include <string>

#include "engine/Action.h"

namespace DemoLogic::PanelLinks {

/// The song-loading pop-up: `openAction` runs once it is open and starts the
/// work, whose finish raises OnLoadingMusicProgressAddNotity(1); `closeAction`
/// runs as it closes.
void OpenLoadingMusicPanel(const std::string& musicName, engine::Action<> openAction,
                           engine::Action<> closeAction);
/// The pop-up shown when no rewarded advertisement is ready.
void OpenNetworkErrorPanel();
/// The daily sign-in, over the current screen.
void OpenSignPanel();
/// The first-play guide, over the current screen.
void OpenGuidePanel();
void OpenSettingPanel();
void OpenMusicListPanel();
void OpenStorePanel();
/// The audio calibration, over the current screen (the settings screen's entry).
void OpenCalibrationPanel();
/// The recommendation pop-up after the results screen.
void OpenRecommendPanel();

}  // namespace DemoLogic::PanelLinks
