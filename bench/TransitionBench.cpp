// Every screen opened for the first time, in the window (SDL's video driver:
// dummy where there is no display, or Xvfb): a returning player's start-up,
// then the song list, the daily sign-in (its reward claimed, so that it does
// not pop up again), the store, the settings and a run, each left again.
// Each frame's wall time (update, draw and present) counts towards the screen
// opened last; the counters are each screen's worst frame in milliseconds, the
// goal being no frame over one frame at 60 Hz (16.7 ms). One iteration: a
// second would open every screen again, no longer for the first time.
//
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy catgame_bench --benchmark_filter=FirstOpen
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "AppBackend.h"
#include "GameApp.h"
#include "ScriptRunner.h"
#include "assets/Resources.h"
#include "engine/Log.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kWalk = R"([
  {"waitPanel": "UiMainPanel"}, {"wait": 1},
  {"tap": "UiMainPanel/MusicListBtn"}, {"waitPanel": "MusicListPanel"}, {"wait": 1},
  {"key": "back"}, {"waitPanel": "UiMainPanel"}, {"wait": 1},
  {"tap": "UiMainPanel/SignBtn"}, {"waitPanel": "SignPanel"}, {"wait": 1},
  {"tap": "SignPanel/Btn_Claim"}, {"waitPanel": "SignPanel", "closed": true}, {"wait": 1},
  {"tap": "UiMainPanel/StoreBtn"}, {"waitPanel": "StorePanel"}, {"wait": 1},
  {"key": "back"}, {"waitPanel": "UiMainPanel"}, {"wait": 1},
  {"tap": "UiMainPanel/SettingBtn"}, {"waitPanel": "SettingPanel"}, {"wait": 1},
  {"key": "back"}, {"waitPanel": "UiMainPanel"}, {"wait": 1},
  {"gesture": "start"}, {"waitPanel": "PlayingPanel"}, {"wait": 3},
  {"quit": true}
])";

void BM_FirstOpenWorstFrame(benchmark::State& state) {
    engine::SetLogToStderr(std::getenv("BENCH_LOG") != nullptr);
    engine::SetConsoleToStdout(false);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("catgame-transition-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(std::filesystem::path(CATGAME_RESOURCE_DIR) / ".." / "tools" /
                                       "scripts" / "screens" / "main-returning.save.json",
                                   dir / "VantleGame.json");
        std::ofstream(dir / "desktop_keys_shown") << 1;
        // Nothing a benchmark before this one loaded counts as loaded.
        engine::Resources::ClearCache();
        app::AppOptions o;
        o.autoplay = true;
        o.seed = 5;
        o.dataDir = dir.string();
        app::GameApp game(o);
        app::AppBackend window(o, game.sdk(), [] {});
        if (!window.windowed()) {
            state.SkipWithError("no window could open");
            return;
        }
        std::string error;
        auto script = app::ScriptRunner::FromText(kWalk, error);
        if (!script) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::string current = "LoadingPanel";
        std::map<std::string, double> worst;
        const int observer = DemoLogic::UIManager::AddPanelObserver(
            [&current](const DemoLogic::UIBasePanel& panel, bool opened) {
                if (opened)
                    current = panel.UIName();
            });
        bool quit = false;
        game.Boot();
        script->Attach(game.engine(), [&quit] { quit = true; });
        window.Attach(game.engine());
        game.engine().SetBackend(&window.backend());
        for (int frame = 0; frame < 60 * 300 && !quit && !script->finished(); ++frame) {
            const auto start = std::chrono::steady_clock::now();
            game.Step();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            // A frame that opened a screen is that screen's first frame.
            double& w = worst[current];
            w = std::max(w, ms);
        }
        script->Detach();
        game.engine().SetBackend(nullptr);
        DemoLogic::UIManager::RemovePanelObserver(observer);
        if (script->exitCode() != 0)
            state.SkipWithError("the walk through the screens stopped early");
        double all = 0;
        for (const auto& [panel, ms] : worst) {
            state.counters[panel] = ms;
            all = std::max(all, ms);
        }
        state.counters["worst"] = all;
    }
    std::filesystem::remove_all(dir);
    engine::SetConsoleToStdout(true);
    engine::SetLogToStderr(true);
}
BENCHMARK(BM_FirstOpenWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
