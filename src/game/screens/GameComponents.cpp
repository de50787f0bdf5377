/*
 * Links the names written in scene files and templates to the C++ types behind them. Shared UI and
 * play-field components are registered first, then the panel controllers, then the smaller pieces
 * of single screens; some classes and groups bring a registration function of their own, which is
 * called here in turn.
 */
#include "screens/GameComponents.h"

#include "assets/ComponentRegistry.h"
#include "gameplay/PlayFieldComponents.h"
#include "screens/Calibration/CalibrationPanel.h"
#include "screens/Debug/DebugPanel.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Loading/LoadingMusicPanel.h"
#include "screens/Loading/LoadingPanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/MusicList/MusicListAdapter.h"
#include "screens/MusicList/MusicListPanel.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "screens/Playing/PlayingPanelCtrl.h"
#include "screens/RateUs/RateUsPanel.h"
#include "screens/RateUs/RecommendPanel.h"
#include "screens/Setting/SettingPanel.h"
#include "screens/Settlement/SettlementPanel.h"
#include "screens/Sign/SignItem.h"
#include "screens/Sign/SignPanel.h"
#include "screens/Store/CommodityItems.h"
#include "screens/Store/StorePanel.h"
#include "ui/UiComponents.h"

namespace DemoLogic {

void RegisterGameComponents() {
    RegisterUiComponents();
    RegisterPlayFieldComponents();

    // The string is the name the data uses, so it must match the templates letter for letter.
    // Renaming a class does no harm there as long as its string stays, while a misspelt string
    // still compiles.
    UIBasePanelCtrl::Register<CalibrationPanelCtrl>("CalibrationPanelCtrl");
    UIBasePanelCtrl::Register<DebugPanelCtrl>("DebugPanelCtrl");
    UIBasePanelCtrl::Register<GuidePanelCtrl>("GuidePanelCtrl");
    UIBasePanelCtrl::Register<LoadingMusicPanelCtrl>("LoadingMusicPanelCtrl");
    UIBasePanelCtrl::Register<LoadingPanelCtrl>("LoadingPanelCtrl");
    UIBasePanelCtrl::Register<MusicListPanelCtrl>("MusicListPanelCtrl");
    UIBasePanelCtrl::Register<NetworkErrorPanelCtrl>("NetworkErrorPanelCtrl");
    UIBasePanelCtrl::Register<RecommendPanelCtrl>("RecommendPanelCtrl");
    UIBasePanelCtrl::Register<SettingPanelCtrl>("SettingPanelCtrl");
    UIBasePanelCtrl::Register<SettlementPanelCtrl>("SettlementPanelCtrl");
    UIBasePanelCtrl::Register<SignPanelCtrl>("SignPanelCtrl");
    UIBasePanelCtrl::Register<StorePanelCtrl>("StorePanelCtrl");
    UIBasePanelCtrl::Register<UiMainPanelCtrl>("UiMainPanelCtrl");
    PlayingPanelCtrl::Register();
    RateUsPanelCtrl::Register();

    engine::ComponentRegistry::Register<DebugBtn>("DebugBtn");
    MusicListAdapter::RegisterComponents();
    // The reader copies the template's isDay5 field into the item; without it, the value written
    // in the template would not reach the item.
    engine::ComponentRegistry::Register<SignItem>(
        "SignItem",
        [](SignItem& item, engine::TemplateFields& f) { f.Read("isDay5", item.isDay5); });
    RegisterStoreComponents();
}

}  // namespace DemoLogic
