// The window's frames on the software renderer: the main screen at rest (its
// cats breathing) and an autoplayed run, as the game builds them headless at
// 1080 x 2160, drawn item by item every frame ("All") and through the frame
// memory that skips a frame like the last and copies the list's unchanged
// start ("Frames"). Time per frame; the CPU share at 60 frames a second is
// the time times 60.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameApp.h"
#include "backend/sdl/SdlPresenter.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "render/DrawList.h"
#include "screens/Main/UiMainPanel.h"
#include "ui/UIManager.h"

namespace {

constexpr int kFrames = 180;

struct Captured {
    std::unique_ptr<app::GameApp> game;  ///< kept alive: the lists point at its sprites
    std::vector<engine::DrawList> home, run;
};

/// A returning player's main screen and run, captured afresh for each benchmark
/// call: one world at a time, so no world outlives its benchmark and the next
/// benchmark's game starts alone.
std::unique_ptr<Captured> Capture(bool withRun) {
    engine::SetLogToStderr(false);
    engine::SetConsoleToStdout(false);
    // Handlers the last benchmark's world left on the game's event bus go with it.
    DemoLogic::EventManager::ClearAllForTests();
    auto out = std::make_unique<Captured>();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("catgame-presenter-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Past the first-play guide, so start-up ends on the main screen.
    std::filesystem::copy_file(std::filesystem::path(CATGAME_RESOURCE_DIR) / ".." / "tools" /
                                   "scripts" / "screens" / "main-returning.save.json",
                               dir / "VantleGame.json");
    app::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 3;
    o.dataDir = dir.string();
    out->game = std::make_unique<app::GameApp>(o);
    out->game->Boot();
    auto homeOpen = [] {
        auto* ui = DemoLogic::UIManager::Instance();
        auto* home = ui ? ui->GetPanel<DemoLogic::UiMainPanel>() : nullptr;
        return home && ui->IsOpen(home);
    };
    for (int i = 0; i < 60 * 10 && !homeOpen(); ++i)
        out->game->Step();
    if (!homeOpen())
        return out;                // no frames: the benchmark says so
    for (int i = 0; i < 120; ++i)  // the opening motions settle
        out->game->Step();
    for (int i = 0; i < kFrames; ++i) {
        out->game->Step();
        out->home.push_back(engine::DrawList::Current());
    }
    if (!withRun)
        return out;
    DemoLogic::EventManager::OnStartGesture.BroadCastEvent();
    for (int i = 0; i < 60 * 6; ++i)  // loading, the first notes on their way
        out->game->Step();
    for (int i = 0; i < kFrames; ++i) {
        out->game->Step();
        out->run.push_back(engine::DrawList::Current());
    }
    return out;
}

void Present(benchmark::State& state, const std::vector<engine::DrawList>& frames, bool memory) {
    if (frames.empty()) {
        state.SkipWithError("no frames were captured");
        return;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1080, 2160, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        engine::SdlPresenterSettings settings;
        settings.keptStartFormat = SDL_PIXELFORMAT_RGB888;
        engine::SdlPresenter presenter(renderer, settings);
        const engine::DrawList none;
        for (const auto& f : frames)  // pictures rasterised before timing
            presenter.Draw(f);
        std::size_t i = 0;
        int skipped = 0, drawn = 0;
        for (auto _ : state) {
            const engine::DrawList& f = frames[i++ % frames.size()];
            if (memory) {
                if (presenter.DrawFrame(f, none))
                    ++drawn;
                else
                    ++skipped;
            } else {
                presenter.Draw(f);
                ++drawn;
            }
            SDL_RenderFlush(renderer);
        }
        state.counters["skipped"] = skipped;
        state.counters["drawn"] = drawn;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void BM_HomeAll(benchmark::State& s) {
    Present(s, Capture(false)->home, false);
}
void BM_HomeFrames(benchmark::State& s) {
    Present(s, Capture(false)->home, true);
}
void BM_RunAll(benchmark::State& s) {
    Present(s, Capture(true)->run, false);
}
void BM_RunFrames(benchmark::State& s) {
    Present(s, Capture(true)->run, true);
}
BENCHMARK(BM_HomeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFrames)->Unit(benchmark::kMillisecond);

}  // namespace
