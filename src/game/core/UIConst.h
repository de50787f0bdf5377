#pragma once
// Asset names of the screens: each equals its own name, and each panel hands
// it to the panel base when it is constructed.

namespace DemoLogic {

struct UIConst {
    static constexpr const char* UiMainPanel = "UiMainPanel";
    static constexpr const char* LoadingPanel = "LoadingPanel";
    static constexpr const char* MusicListPanel = "MusicListPanel";
    static constexpr const char* SettlementPanel = "SettlementPanel";
    static constexpr const char* PlayingPanel = "PlayingPanel";
    static constexpr const char* SettingPanel = "SettingPanel";
    static constexpr const char* StorePanel = "StorePanel";
    static constexpr const char* LoadingMusicPanel = "LoadingMusicPanel";
    static constexpr const char* SignPanel = "SignPanel";
    static constexpr const char* RateUsPanel = "RateUsPanel";
    static constexpr const char* RecommendPanel = "RecommendPanel";
    static constexpr const char* GuidePanel = "GuidePanel";
    static constexpr const char* NetworkErrorPanel = "NetworkErrorPanel";
    static constexpr const char* DebugPanel = "DebugPanel";
};

}  // namespace DemoLogic
