/*
 * Builds a new engine world for each test, sets up a panel scene in it and records what the code
 * under test reports. SetUp installs the log and console sinks before it creates the world, so
 * messages from construction are kept as well. Time moves only when a test calls Frame or Seconds,
 * or OpenLoaded, which opens a panel and runs one frame. The sinks and the panel observer write
 * into vectors of the fixture, so TearDown has to unhook them before the fixture goes away.
 */
#pragma once
// The panel manager of the game scene with the game's own templates and art
// (resources/UI, resources/Art), run headless at 60 frames per second.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "World.h"
#include "core/EventManager.h"
#include "core/GameLayers.h"
#include "core/ResourcesLoader.h"
#include "core/TimeMgr.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ui/PanelFixture.h"
#include "screens/GameComponents.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"

namespace loadingtest {

class LoadingScreenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        // Info lines are dropped, so an empty `errors` means nothing above or beside that level
        // was logged.
        m_Log = engine::AddLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level != engine::LogLevel::Info)
                errors.push_back(line);
        });
        m_Console = engine::AddConsoleSink([this](const std::string& l) { console.push_back(l); });
        // Set before the scene is built, so that it is laid out at this size from the start.
        // TearDown puts back 1080 by 2160 for later tests.
        engine::Screen::SetSize(1024, 2048);
        eng = std::make_unique<engine::World>(DemoLogic::GameEngineConfig());
        DemoLogic::RegisterGameComponents();
        DemoLogic::ResourcesLoader::Instance();
        DemoLogic::TimeMgr::Instance();

        // The scene value is a local; only the raw pointers are kept. The fixture does not own
        // them, and they are for use while `eng` lives.
        const uitest::PanelScene scene = uitest::PanelScene::Build("UI2D", "DisUI");
        camera = scene.camera;
        root2D = scene.root2D;
        rootDis = scene.rootDis;
        mask = scene.mask;
        mgr = scene.mgr;
        m_Observer = DemoLogic::UIManager::AddPanelObserver(
            [this](const DemoLogic::UIBasePanel& p, bool opened) {
                panelOps.push_back(p.UIName() + (opened ? " open" : " close"));
            });
    }
    // The observer goes first, so panels closed along with the world are not recorded. The sinks
    // go after the world, so what it logs while being destroyed still reaches the vectors.
    void TearDown() override {
        DemoLogic::UIManager::RemovePanelObserver(m_Observer);
        eng.reset();
        engine::Screen::SetSize(1080, 2160);
        engine::RemoveConsoleSink(m_Console);
        engine::RemoveLogSink(m_Log);
        engine::SetConsoleToStdout(true);
        engine::SetLogToStderr(true);
    }

    void Frame() { eng->RunFrame(1.0f / 60); }
    void Seconds(float s) {
        // Adding 0.5 rounds to the nearest frame: 0.2 seconds gives 12.5, cut to 12 frames, and
        // 0.005 seconds gives 0.8, which runs none.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i)
            Frame();
    }
    /// Opens T and runs the frame its template loads in.
    template <class T>
    T* OpenLoaded(DemoLogic::UIBasePanel::ParamPtr param = nullptr) {
        T* p = mgr->OpenPanel<T>(std::move(param));
        Frame();
        return p;
    }
    bool IsOpen(const DemoLogic::UIBasePanel* p) const { return mgr->IsOpen(p); }
    // Counts lines, not hits: a line that holds the needle twice adds one.
    int ConsoleCount(const std::string& needle) const {
        int n = 0;
        for (const auto& l : console)
            n += l.find(needle) != std::string::npos;
        return n;
    }
    /// Everything logged so far, for failure messages.
    std::string Logged() const {
        std::string all;
        for (const auto& l : errors)
            all += l + "\n";
        for (const auto& l : console)
            all += l + "\n";
        return all;
    }

    std::unique_ptr<engine::World> eng;
    engine::Camera* camera = nullptr;
    engine::Transform* root2D = nullptr;
    engine::Transform* rootDis = nullptr;
    engine::Image* mask = nullptr;
    DemoLogic::UIManager* mgr = nullptr;
    std::vector<std::string> console;
    std::vector<std::string> errors;
    /// "LoadingPanel open", "LoadingPanel close", ... as the panels report them.
    std::vector<std::string> panelOps;

  private:
    int m_Log = 0;
    int m_Console = 0;
    int m_Observer = 0;
};

}  // namespace loadingtest
