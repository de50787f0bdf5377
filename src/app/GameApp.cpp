#include "GameApp.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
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
#include "data/PlayerDataMgr.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameRoot.h"
#include "screens/GameComponents.h"
#include "screens/Guide/GuidePanel.h"
#include "sdk/OrvaneADManager.h"
#include "sdk/OrvaneMusicManager.h"
#include "ui/UIManager.h"

namespace app {
namespace {

// A volatile sig_atomic_t is a type a signal handler may write. The handler does no more than
// that; Run's PreUpdate system reads the flag and does the quitting.
volatile std::sig_atomic_t g_SignalQuit = 0;

void OnSignal(int) {
    g_SignalQuit = 1;
}

/// While it lives, the signals that end a game from outside quit it as the
/// window's close does, so the quit's save is written: SIGINT, SIGTERM, the
/// terminal closing (SIGHUP) and standard output going away (SIGPIPE, as in
/// `catgame --demo | head -n 3`; the writes then fail quietly).
class QuitSignals {
  public:
    QuitSignals() {
        g_SignalQuit = 0;
        for (size_t i = 0; i < kCount; ++i)
            m_Previous[i] = std::signal(kSignals[i], OnSignal);
    }
    ~QuitSignals() {
        for (size_t i = 0; i < kCount; ++i)
            std::signal(kSignals[i], m_Previous[i] == SIG_ERR ? SIG_DFL : m_Previous[i]);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    static constexpr int kSignals[] = {
        SIGINT,
        SIGTERM,
#ifdef SIGHUP
        SIGHUP,
#endif
#ifdef SIGPIPE
        SIGPIPE,
#endif
    };
    static constexpr size_t kCount = std::size(kSignals);
    void (*m_Previous[kCount])(int) = {};
};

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

/// Where an installed copy keeps its data: beside the executable, or where the
/// install puts it relative to the executable. Empty for a build-tree run.
std::filesystem::path InstalledDataDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    std::vector<std::filesystem::path> candidates{exe.parent_path()};
#ifdef CATGAME_INSTALLED_DATA
    candidates.push_back((exe.parent_path() / CATGAME_INSTALLED_DATA).lexically_normal());
#endif
    for (const auto& dir : candidates)
        if (std::filesystem::is_directory(dir / "resources", ec))
            return dir;
    return {};
}

/// An installed copy reads only its own resources, never the source tree it
/// was built from.
void UseInstalledResources() {
    const auto data = InstalledDataDir();
    if (!data.empty())
        engine::Application::SetResourceRoots({(data / "resources").string()});
}

/// The demo content: beside the installed resources, else where the build made it.
std::string DefaultContentDir() {
    std::error_code ec;
    const auto data = InstalledDataDir();
    if (!data.empty() && std::filesystem::is_directory(data / "content", ec))
        return (data / "content").string();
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
    m_Engine = std::make_unique<engine::World>(DemoLogic::GameEngineConfig());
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
    UseInstalledResources();
#ifdef CATGAME_VERSION
    engine::Application::SetVersion(CATGAME_VERSION);
#endif
    if (m_Options.seed)
        DemoLogic::Tools::Seed(*m_Options.seed);
    engine::native::DesktopSdkSettings sdk;
    sdk.contentDir = m_Options.contentDir.empty() ? DefaultContentDir() : m_Options.contentDir;
    sdk.contentDelay = m_Options.contentDelay;
    if (m_Options.contentTimeout > 0)
        sdk.textTimeout = sdk.audioTimeout = m_Options.contentTimeout;
    sdk.adsReady = m_Options.adsReady;
    // An ad that is not drawn is not shown: without --ads-visible the unasked
    // ones go unserved, as with no fill.
    sdk.unaskedAds = m_Options.adsVisible;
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
    // The report goes first because its destructor unsubscribes from the game's events and the UI
    // manager.
    m_Demo.reset();
    DemoLogic::FEventRegisterBase::SetBroadcastObserver(nullptr);
    if (m_PanelObserver)
        DemoLogic::UIManager::RemovePanelObserver(m_PanelObserver);
    // Zero means that OpenTrace did not install the sink, as with the panel observer above.
    if (m_ConsoleSink)
        engine::RemoveConsoleSink(m_ConsoleSink);
    m_Sdk.reset();
    m_Engine.reset();
    // Closed last, after the callbacks that write to it have been removed.
    engine::Trace::Close();
}

void GameApp::OpenTrace() {
    // With no path, or a trace that does not open, no observer is installed and the ids stay 0.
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
    DemoLogic::RegisterGameComponents();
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
    // The step is fixed by the option, not by the clock: at 60 fps a call advances the game by
    // 1/60 s, about 16.7 ms.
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
    // Before the first line goes out: a closed standard output must not end the game.
    auto quitSignals = std::make_shared<QuitSignals>();
    // The window first, so the scene wakes with its size.
    auto backend = std::make_shared<AppBackend>(
        m_Options, *m_Sdk, [this] { RequestQuit(); }, [] { PressBack(); },
        [] { DemoLogic::UIManager::PressPressKey(); },
        [] { DemoLogic::UIManager::PressPauseKey(); });
    if (!m_Options.demo) {
        std::printf("Whisker Beat %s: %s; data in %s\n", engine::Application::Version().c_str(),
                    backend->Describe().c_str(), m_Options.dataDir.c_str());
        std::fflush(stdout);
    }
    Boot();
    if (m_Script)
        m_Script->Attach(*m_Engine, [this] { RequestQuit(); });
    backend->Attach(*m_Engine);
    const int quitWatch = m_Engine->AddSystem(engine::FramePhase::PreUpdate, [](float) {
        if (g_SignalQuit)
            engine::Application::Quit();
    });
    auto exitCode = std::make_shared<int>(0);
    engine::RunMainLoop(
        *m_Engine, backend->backend(), m_Options.frames, m_Options.seconds,
        [this, backend, terminal, quitSignals, quitWatch, exitCode]() mutable {
            backend->Finish();
            if (m_Script)
                m_Script->Detach();
            m_Engine->RemoveSystem(quitWatch);
            const int scriptCode = m_Script ? m_Script->exitCode() : 0;
            if (m_Demo)
                m_Demo->Finish(scriptCode);
            *exitCode = ExitCode(scriptCode, *backend);
            backend.reset();
            quitSignals.reset();
            terminal.reset();
        });
    return *exitCode;
}

int GameApp::ExitCode(int scriptCode, const AppBackend& backend) const {
    // The quit's save has already said why on standard error.
    if (!DemoLogic::PlayerDataMgr::Instance()->LastSaveError().empty())
        return kSaveNotWritten;
    if (scriptCode != 0)
        return scriptCode;
    if (!m_Options.screenshotPath.empty() && !backend.ScreenshotWritten())
        return kScreenshotNotWritten;
    if (!m_Options.tracePath.empty() && !engine::Trace::Flush()) {
        engine::LogError("catgame: the trace " + m_Options.tracePath +
                         " could not be written whole");
        return kTraceNotWritten;
    }
    return 0;
}

}  // namespace app
