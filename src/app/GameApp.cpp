#include "GameApp.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "AppBackend.h"
#include "assets/Template.h"
#include "backend/MainLoop.h"
#include "backend/headless/HeadlessBackend.h"
#include "core/EventManager.h"
#include "core/FEvent.h"
#include "core/GameLayers.h"
#include "core/Tools.h"
#include "data/AudioOffsetSetting.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameRoot.h"
#include "screens/Guide/GuidePanel.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneMusicManager.h"
#include "ui/UIManager.h"
#include "ui/UiComponents.h"

namespace app {
namespace {

volatile std::sig_atomic_t g_SignalQuit = 0;

void OnSignal(int) {
    g_SignalQuit = 1;
}

/// Splits a console line into its text and the colour its tags name. A plain
/// scan of the two ends: a line of any length costs one pass and no stack.
nlohmann::json ConsoleLineToTrace(const std::string& line) {
    constexpr std::string_view kOpen = "<color=#";
    constexpr std::string_view kClose = "</color>";
    constexpr size_t kHexDigits = 8;
    const std::string_view text(line);
    const size_t head = kOpen.size() + kHexDigits + 1;
    nlohmann::json j;
    const bool tagged =
        text.size() >= head + kClose.size() && text.starts_with(kOpen) && text[head - 1] == '>' &&
        text.ends_with(kClose) &&
        std::all_of(text.begin() + kOpen.size(), text.begin() + head - 1,
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!tagged) {
        j["text"] = line;
        return j;
    }
    const std::string hex(text.substr(kOpen.size(), kHexDigits));
    j["text"] = std::string(text.substr(head, text.size() - head - kClose.size()));
    j["color"] = hex == "ff0000ff"   ? "red"
                 : hex == "ffff00ff" ? "yellow"
                 : hex == "00ff00ff" ? "green"
                                     : "#" + hex;
    return j;
}

/// An installed copy keeps its resources next to the executable; a build-tree
/// run finds them where the build put them.
void UseResourcesNextToExecutable() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return;
    const auto local = exe.parent_path() / "resources";
    if (!std::filesystem::is_directory(local, ec))
        return;
    auto roots = engine::Application::ResourceRoots();
    roots.insert(roots.begin(), local.string());
    engine::Application::SetResourceRoots(roots);
}

/// The demo content: next to an installed executable, else where the build made it.
std::string DefaultContentDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && std::filesystem::is_directory(exe.parent_path() / "content", ec))
        return (exe.parent_path() / "content").string();
    return std::string(CATGAME_GENERATED_DIR) + "/content";
}

/// What reaches the terminal during a run: the start line, warnings and
/// errors; with --verbose also the engine's info lines and the game's console
/// lines, in colour when standard output is a terminal. The trace and the log
/// sinks see every line either way. Undone when the run ends.
class TerminalPolicy {
  public:
    explicit TerminalPolicy(bool verbose)
        : m_Level(engine::LogStderrLevel()), m_Console(engine::GetConsoleOutput()) {
        engine::SetLogStderrLevel(verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
        // A caller that silenced the console (a test, the demo) keeps it silent.
        if (m_Console != engine::ConsoleOutput::Off)
            engine::SetConsoleOutput(!verbose                  ? engine::ConsoleOutput::Off
                                     : ::isatty(STDOUT_FILENO) ? engine::ConsoleOutput::Colour
                                                               : engine::ConsoleOutput::Plain);
    }
    ~TerminalPolicy() {
        engine::SetLogStderrLevel(m_Level);
        engine::SetConsoleOutput(m_Console);
    }
    TerminalPolicy(const TerminalPolicy&) = delete;
    TerminalPolicy& operator=(const TerminalPolicy&) = delete;

  private:
    engine::LogLevel m_Level;
    engine::ConsoleOutput m_Console;
};

}  // namespace

GameApp::GameApp(AppOptions options) : m_Options(std::move(options)) {
    m_Engine = std::make_unique<engine::Engine>(DemoLogic::GameEngineConfig());
    std::error_code ec;
    std::filesystem::create_directories(m_Options.dataDir, ec);
    if (ec)
        engine::LogError("cannot create the data folder '" + m_Options.dataDir +
                         "': " + ec.message());
    engine::Application::SetPersistentDataPath(m_Options.dataDir);
    std::string lockError;
    if (!m_FolderLock.Acquire(m_Options.dataDir, lockError)) {
        m_FolderLockError = lockError;
        if (!m_FolderLock.heldByOther())
            engine::LogWarning("catgame: " + lockError +
                               "; playing on without the one-game-per-folder guard");
    }
    DemoLogic::AudioOffsetSetting::Load();
    DemoLogic::AudioOffsetSetting::SetOverride(m_Options.audioOffsetMs);
    UseResourcesNextToExecutable();
#ifdef CATGAME_VERSION
    engine::Application::SetVersion(CATGAME_VERSION);
#endif
    if (m_Options.seed)
        DemoLogic::Tools::Seed(*m_Options.seed);
    engine::native::DesktopSdkSettings sdk;
    sdk.contentDir = m_Options.contentDir.empty() ? DefaultContentDir() : m_Options.contentDir;
    sdk.contentDelay = m_Options.contentDelay;
    sdk.adsReady = m_Options.adsReady;
    sdk.adSeconds = m_Options.adSeconds;
    sdk.statusBarHeight = m_Options.statusBarHeight;
    if (const char* store = std::getenv("CATGAME_STORE_URL"); store && *store) {
        if (engine::Application::IsWebAddress(store))
            sdk.storeUrl = store;
        else
            engine::LogWarning(std::string("catgame: CATGAME_STORE_URL '") + store +
                               "' is not an http(s) address; keeping '" + sdk.storeUrl + "'");
    }
    m_Sdk = std::make_unique<engine::native::DesktopSdk>(*m_Engine, sdk);
}

GameApp::~GameApp() {
    m_Demo.reset();
    DemoLogic::FEventRegisterBase::SetBroadcastObserver(nullptr);
    if (m_PanelObserver)
        DemoLogic::UIManager::RemovePanelObserver(m_PanelObserver);
    if (m_ConsoleSink)
        engine::RemoveConsoleSink(m_ConsoleSink);
    m_Sdk.reset();
    m_Engine.reset();
    engine::Trace::Close();
}

void GameApp::OpenTrace() {
    if (m_Options.tracePath.empty() || !engine::Trace::Open(m_Options.tracePath))
        return;
    DemoLogic::FEventRegisterBase::SetBroadcastObserver(
        [](const std::string& name, const nlohmann::json& args) {
            engine::Trace::Write("event", {{"name", name}, {"args", args}});
        });
    m_ConsoleSink = engine::AddConsoleSink(
        [](const std::string& line) { engine::Trace::Write("log", ConsoleLineToTrace(line)); });
    m_PanelObserver = DemoLogic::UIManager::AddPanelObserver(
        [](const DemoLogic::UIBasePanel& panel, bool opened) {
            engine::Trace::Write("panel",
                                 {{"panel", panel.UIName()}, {"op", opened ? "open" : "close"}});
        });
}

void GameApp::BuildScene() {
    // The bridges first, so the root finds them when it wakes.
    engine::GameObject::Create(m_Sdk->settings().adsReceiver)
        ->AddComponent<OrvaneSDK::OrvaneADManager>();
    engine::GameObject::Create(m_Sdk->settings().contentReceiver)
        ->AddComponent<OrvaneMusicManager>();
    // The game scene is data: the root, the camera, the play field with its
    // spawner and cats, and the roots the panels open under.
    DemoLogic::RegisterPlayFieldComponents();
    DemoLogic::RegisterUiComponents();
    if (engine::LoadScene("Scenes/Game").empty())
        engine::LogError("catgame: the game scene resources/Scenes/Game.json did not load");
    if (auto* root = engine::FindObjectOfType<DemoLogic::GameRoot>()) {
        root->isDebug = m_Options.autoplay;
        root->isShowFps = m_Options.showFps;
        root->FollowAudio = !m_Options.frameClock;
        root->TodayText = m_Options.today;
        // The window has keyboard thumbs; the guide names them.
        DemoLogic::GuidePanel::ShowKeyHints = !m_Options.headless;
    }
}

void GameApp::Boot() {
    if (m_Booted || FolderInUse())
        return;
    m_Booted = true;
    if (m_Options.demo && !m_Demo)
        m_Demo = std::make_unique<DemoReport>();
    OpenTrace();
    BuildScene();
}

void GameApp::Step() {
    m_Engine->RunFrame(1.0f / m_Options.fps);
}

void GameApp::PressBack() {
    DemoLogic::UIManager::PressBackKey();
}

void GameApp::RequestQuit() {
    m_Engine->DispatchQuit();
    engine::Application::Quit();
}

int GameApp::Run() {
    if (FolderInUse()) {
        std::fprintf(stderr, "catgame: %s; quitting without touching its save\n",
                     m_FolderLockError.c_str());
        return kDataFolderInUse;
    }
    if (!m_Options.scriptPath.empty()) {
        std::string error;
        m_Script = ScriptRunner::FromFile(m_Options.scriptPath, error);
        if (!m_Script) {
            engine::LogError("catgame: script " + m_Options.scriptPath + ": " + error);
            return kScriptUnreadable;
        }
    }
    if (m_Options.demo) {
        if (!m_Demo)
            m_Demo = std::make_unique<DemoReport>();
        m_Demo->QuietGameOutput();
    }
    // On a page the frames run after Run has returned to the browser, so what
    // they use lives on the heap until the loop has finished.
    auto terminal = std::make_shared<TerminalPolicy>(m_Options.verbose);
    // The window first, so the scene wakes with its size.
    auto backend = std::make_shared<AppBackend>(
        m_Options, *m_Sdk, [this] { RequestQuit(); }, [] { PressBack(); });
    if (!m_Options.demo) {
        std::printf("Whisker Beat %s: %s; data in %s\n", engine::Application::Version().c_str(),
                    backend->Describe().c_str(), m_Options.dataDir.c_str());
        std::fflush(stdout);
    }
    Boot();
    if (m_Script)
        m_Script->Attach(*m_Engine, [this] { RequestQuit(); });
    backend->Attach(*m_Engine);
    g_SignalQuit = 0;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const int quitWatch = m_Engine->AddSystem(engine::FramePhase::PreUpdate, [](float) {
        if (g_SignalQuit)
            engine::Application::Quit();
    });
    auto exitCode = std::make_shared<int>(0);
    engine::RunMainLoop(*m_Engine, backend->backend(), m_Options.frames, m_Options.seconds,
                        [this, backend, terminal, quitWatch, exitCode]() mutable {
                            backend->Finish();
                            if (m_Script)
                                m_Script->Detach();
                            m_Engine->RemoveSystem(quitWatch);
                            std::signal(SIGINT, SIG_DFL);
                            std::signal(SIGTERM, SIG_DFL);
                            *exitCode = m_Script ? m_Script->exitCode() : 0;
                            if (m_Demo)
                                m_Demo->Finish(*exitCode);
                            backend.reset();
                            terminal.reset();
                        });
    return *exitCode;
}

}  // namespace app
