#pragma once
// The game scene with the panel manager, the desktop SDK serving the demo
// content, a new player and the song and store catalogues: enough for the
// home and results screens to run headless at 60 frames per second.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "World.h"
#include "assets/Template.h"
#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/GameLayers.h"
#include "core/ResourcesLoader.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/FoodSkinObjData.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "native/DesktopSdk.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Loading/LoadingPanel.h"
#include "screens/Main/UiMainPanel.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneMusicManager.h"
#include "sdk/OrvaneToolsManager.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/UIWidgets.h"
#include "ui/UiComponents.h"

namespace screentest {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p);

class ScreenFixture : public ::testing::Test {
  protected:
    static constexpr int kDefaultLife = 3;

    /// Whether the desktop SDK has ads ready.
    virtual bool AdsReady() const { return true; }
    /// The status-bar height the desktop SDK reports, in UI units.
    virtual float StatusBarHeight() const { return 0; }

    void SetUp() override;

    void TearDown() override;

    /// Lets the game's own start-up (loading screen, content, save, remote
    /// configuration, splash ad) run out and closes what it opened after it.
    void FinishStartUp(const fs::path& content);
    /// Start-up ends with the first screen opened behind the loading screen:
    /// the guide for the new player it makes, else the main screen.
    static bool StartUpDone();

    static DemoLogic::GameDataMgr* game() { return DemoLogic::GameDataMgr::Instance(); }
    static DemoLogic::PlayerDataMgr* player() { return DemoLogic::PlayerDataMgr::Instance(); }
    static DemoLogic::UIManager* ui() { return DemoLogic::UIManager::Instance(); }

    /// Makes catalogue song `id` the run's and the player's current song.
    static void UseSong(int id);

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            eng.RunFrame(1.0f / 60);
    }
    // Rounds down and adds a frame, so the wait is not cut short: 0.5 s gives 31 frames and 3 s
    // gives 181.
    void Seconds(float s) { Frames(static_cast<int>(s * 60) + 1); }

    /// A finger taps the middle of `c`'s rectangle.
    void Click(const engine::Component* c);

    static bool Shown(const engine::Component* c) {
        // A null component counts as not shown. Parents matter too: a widget that is active itself
        // is still hidden under an inactive parent.
        return c && c->gameObject()->activeInHierarchy();
    }
    static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    bool IsOpen(const DemoLogic::UIBasePanel* p) const { return p && ui()->IsOpen(p); }

    struct Logged {
        std::string event;
        std::string params;  ///< as the game sent them
    };
    /// The parameters of the analytics events of that name, in order, as
    /// compact JSON with sorted keys; "" for an event without parameters.
    std::vector<std::string> Events(const std::string& name) const;
    /// One member of such parameters as compact JSON; "" when it is missing.
    static std::string Param(const std::string& params, const std::string& key);
    bool LogHas(const std::string& needle) const;
    /// Looping records of the effect at `path`.
    static int LoopsOf(const std::string& path);

    // Long enough for a test to check that nothing is given while the ad runs, and short enough to
    // wait out.
    static constexpr double kAdSeconds = 0.5;

    engine::World eng{DemoLogic::GameEngineConfig()};
    std::unique_ptr<engine::native::DesktopSdk> sdk;
    std::vector<Logged> analytics;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> logs, console;

  private:
    fs::path m_Data;
    int m_Log = 0;
    int m_Console = 0;
};

/// The same world with no ad ever ready.
class NoAdsScreenFixture : public ScreenFixture {
  protected:
    // Read during SetUp, so a test cannot change it later. The whole start-up already runs without
    // ads.
    bool AdsReady() const override { return false; }
};

}  // namespace screentest
