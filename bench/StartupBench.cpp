// A first start on the demo content: from boot to the first frame after the
// loading screen has closed, headless, with no content delay. The loading
// itself spans about 2.5 s of game time (the remote configuration's window and
// the bar's last fill); the goal is well under a second of wall time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameApp.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "ui/UIManager.h"

namespace {

void BM_StartupToFirstScreen(benchmark::State& state) {
    engine::SetLogToStderr(false);
    engine::SetConsoleToStdout(false);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("catgame-startup-bench-" + std::to_string(::getpid()));
    bool closed = false;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);  // a new player every time
        app::AppOptions o;
        o.headless = true;
        o.dataDir = dir.string();
        closed = false;
        frames = 0;
        state.ResumeTiming();

        app::GameApp game(o);
        game.Boot();
        // Observers live in the game's world, which Boot has made.
        const int observer = DemoLogic::UIManager::AddPanelObserver(
            [&closed](const DemoLogic::UIBasePanel& panel, bool opened) {
                if (!opened && panel.UIName() == "LoadingPanel")
                    closed = true;
            });
        while (!closed && frames < 60 * 10) {
            game.Step();
            ++frames;
        }
        game.Step();
        ++frames;
        DemoLogic::UIManager::RemovePanelObserver(observer);
        if (!closed)
            state.SkipWithError("the loading screen did not close within 10 s of game time");
    }
    state.counters["frames"] = frames;
    std::filesystem::remove_all(dir);
    engine::SetConsoleToStdout(true);
    engine::SetLogToStderr(true);
}
BENCHMARK(BM_StartupToFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace
