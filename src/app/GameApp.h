#pragma once
// The game as a program: options, the world, the scene, the trace and the
// frame loop. main() and the scenario tests both go through here.

#include <memory>

#include "AppOptions.h"
#include "DataFolderLock.h"
#include "DemoReport.h"
#include "ScriptRunner.h"
#include "World.h"
#include "engine/Engine.h"
#include "native/DesktopSdk.h"

namespace app {

/// Exit codes of a run whose end could not be written: the quit's save (the
/// player's progress of this run is lost), the --screenshot, the --trace.
constexpr int kSaveNotWritten = 5;
constexpr int kScreenshotNotWritten = 6;
constexpr int kTraceNotWritten = 7;

class AppBackend;

class GameApp {
  public:
    explicit GameApp(AppOptions options);
    ~GameApp();

    /// Builds the scene and runs until quit or the frame/seconds limit, or
    /// until SIGINT, SIGTERM, SIGHUP or SIGPIPE (standard output gone), each
    /// of which quits as the window's close does. Returns the process exit
    /// code: kSaveNotWritten when the quit's save failed, else the script's
    /// code, else kScreenshotNotWritten or kTraceNotWritten, else 0.
    int Run();
    /// Builds the scene without running (tests drive frames themselves).
    void Boot();
    /// One headless frame of the configured frame time.
    void Step();
    /// The quit path of the window's close and of a script: the app's quit
    /// hooks run now (the save is written), then the frame loop ends after
    /// this frame.
    void RequestQuit();
    /// The back key (Escape in the window, a script's back step): the top
    /// panel closes its pop-up or goes back a screen; during a run it pauses.
    static void PressBack();

    /// Another game holds the data folder: Run() says so and returns
    /// kDataFolderInUse, Boot() does nothing.
    bool FolderInUse() const { return m_FolderLock.heldByOther(); }

    engine::Engine& engine() { return *m_Engine; }
    engine::native::DesktopSdk& sdk() { return *m_Sdk; }
    const AppOptions& options() const { return m_Options; }

  private:
    void OpenTrace();
    int ExitCode(int scriptCode, const AppBackend& backend) const;
    void BuildScene();

    AppOptions m_Options;
    /// Taken before anything reads the save; released last.
    DataFolderLock m_FolderLock;
    std::string m_FolderLockError;
    std::unique_ptr<engine::World> m_Engine;
    std::unique_ptr<engine::native::DesktopSdk> m_Sdk;
    int m_ConsoleSink = 0;
    /// The --script run; null without one.
    std::unique_ptr<ScriptRunner> m_Script;
    int m_PanelObserver = 0;
    /// The --demo commentary; null without it.
    std::unique_ptr<DemoReport> m_Demo;
    bool m_Booted = false;
};

}  // namespace app
