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

#include <nlohmann/json.hpp>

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

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScreenFixture : public ::testing::Test {
  protected:
    static constexpr int kDefaultLife = 3;

    /// Whether the desktop SDK has ads ready.
    virtual bool AdsReady() const { return true; }
    /// The status-bar height the desktop SDK reports, in UI units.
    virtual float StatusBarHeight() const { return 0; }

    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        m_Log = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& l) { logs.push_back(l); });
        m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
        engine::Screen::SetSize(1024, 2048);
        m_Data = fs::temp_directory_path() /
                 ("screens-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_Data);
        fs::create_directories(m_Data);
        engine::Application::SetPersistentDataPath(m_Data.string());

        const fs::path content = fs::path(CATGAME_GENERATED_DIR) / "content";
        engine::native::DesktopSdkSettings settings;
        settings.contentDir = content.string();
        settings.adsReady = AdsReady();
        settings.adSeconds = kAdSeconds;
        settings.statusBarHeight = StatusBarHeight();
        sdk = std::make_unique<engine::native::DesktopSdk>(eng, settings);
        engine::GameObject::Create(settings.adsReceiver)
            ->AddComponent<OrvaneSDK::OrvaneADManager>();
        engine::GameObject::Create(settings.contentReceiver)->AddComponent<OrvaneMusicManager>();
        DemoLogic::NetworkManager::SetAnalyticsObserver(
            {[this](const std::string& e, const std::string& p) {
                 analytics.push_back({e, p.empty() ? nlohmann::json() : nlohmann::json::parse(p)});
             },
             [this](const std::string& k, const std::string& v) {
                 properties.push_back({k, v});
             }});

        DemoLogic::RegisterPlayFieldComponents();
        DemoLogic::RegisterUiComponents();
        DemoLogic::FoodSkinObjData::RegisterResourceLoader();
        DemoLogic::ResourcesLoader::Instance();
        ASSERT_FALSE(engine::LoadScene("Scenes/Game").empty());
        FinishStartUp(content);

        // Every test starts from a new player with three hearts.
        DemoLogic::PlayerDataMgr::Instance()->OnInit("");
        DemoLogic::GameDataMgr::Instance()->OnInitRemoteConfig(R"({"ab_test":"A","default_life":)" +
                                                               std::to_string(kDefaultLife) + "}");
        UseSong(1);
        Frames(1);
        game()->ResetHeart();
    }

    void TearDown() override {
        if (HasFailure())
            for (const auto* list : {&logs, &console})
                for (const auto& l : *list)
                    std::fprintf(stderr, "  log: %s\n", l.c_str());
        DemoLogic::NetworkManager::SetAnalyticsObserver({});
        sdk.reset();
        engine::RemoveLogSink(m_Log);
        engine::RemoveConsoleSink(m_Console);
        engine::SetLogToStderr(true);
        engine::SetConsoleToStdout(true);
        engine::Screen::SetSize(1080, 2160);
        std::error_code ec;
        fs::remove_all(m_Data, ec);
    }

    /// Lets the game's own start-up (loading screen, content, save, remote
    /// configuration, splash ad) run out and closes what it opened after it.
    void FinishStartUp(const fs::path& content) {
        for (int i = 0; i < 60 * 10 && (!StartUpDone() || sdk->CurrentAd()); ++i)
            Frames(1);
        if (!StartUpDone()) {
            ADD_FAILURE() << "start-up did not finish";
            DemoLogic::MusicListDataMgr::Instance()->OnInit(ReadText(content / "song_list.json"));
        }
        if (DemoLogic::StoreDataMgr::Instance()->AllStoreData().empty())
            DemoLogic::StoreDataMgr::Instance()->InitStoreList(
                ReadText(fs::path(CATGAME_RESOURCE_DIR) / "store_list.json"));
        for (int i = 0; i < 10 && ui()->GetTopPanel(); ++i) {
            ui()->GetTopPanel()->Close();
            Seconds(0.5f);
        }
        analytics.clear();
        properties.clear();
    }
    /// Start-up ends with the first screen opened behind the loading screen:
    /// the guide for the new player it makes, else the main screen.
    static bool StartUpDone() {
        const auto* loading = ui()->GetPanel<DemoLogic::LoadingPanel>();
        const auto* home = ui()->GetPanel<DemoLogic::UiMainPanel>();
        const auto* guide = ui()->GetPanel<DemoLogic::GuidePanel>();
        return DemoLogic::NetworkManager::Instance()->LoadNum() >= 4 &&
               !(loading && ui()->IsOpen(loading)) &&
               ((home && ui()->IsOpen(home)) || (guide && ui()->IsOpen(guide)));
    }

    static DemoLogic::GameDataMgr* game() { return DemoLogic::GameDataMgr::Instance(); }
    static DemoLogic::PlayerDataMgr* player() { return DemoLogic::PlayerDataMgr::Instance(); }
    static DemoLogic::UIManager* ui() { return DemoLogic::UIManager::Instance(); }

    /// Makes catalogue song `id` the run's and the player's current song.
    static void UseSong(int id) {
        const DemoLogic::MusicData* song =
            DemoLogic::MusicListDataMgr::Instance()->GetMusicDataById(id);
        ASSERT_TRUE(song);
        game()->OnChangeCurPlayMusicData(*song);
        player()->SetCurMusicData(*song);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            eng.RunFrame(1.0f / 60);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60) + 1); }

    /// A finger taps the middle of `c`'s rectangle.
    void Click(const engine::Component* c) {
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->gameObject()->activeInHierarchy()) << c->gameObject()->name() << " hidden";
        const engine::Rect r = engine::RectTransform::Of(c)->screenRect();
        const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        engine::Input::InjectTouchDown(0, at);
        Frames(1);
        engine::Input::InjectTouchUp(0, at);
        Frames(1);
    }

    static bool Shown(const engine::Component* c) {
        return c && c->gameObject()->activeInHierarchy();
    }
    static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    bool IsOpen(const DemoLogic::UIBasePanel* p) const { return p && ui()->IsOpen(p); }

    struct Logged {
        std::string event;
        nlohmann::json params;
    };
    /// Analytics events of that name, in order.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& a : analytics)
            if (a.event == name)
                out.push_back(a.params);
        return out;
    }
    bool LogHas(const std::string& needle) const {
        for (const auto* list : {&logs, &console})
            for (const auto& l : *list)
                if (l.find(needle) != std::string::npos)
                    return true;
        return false;
    }
    /// Looping records of the effect at `path`.
    static int LoopsOf(const std::string& path) {
        int n = 0;
        for (const auto& r : DemoLogic::EffectsAudioMgr::Instance()->GetAudioDatas(path))
            n += r->Loop();
        return n;
    }

    static constexpr double kAdSeconds = 0.5;

    engine::Engine eng{DemoLogic::GameEngineConfig()};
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
    bool AdsReady() const override { return false; }
};

}  // namespace screentest
