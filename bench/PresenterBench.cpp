// The window's frames on the software renderer: the main screen at rest (its
// cats breathing) and an autoplayed run, as the game builds them headless at
// 1080 x 2160, drawn item by item every frame ("All") and through the frame
// memory that skips a frame like the last, copies the kept still items and
// draws only the rects that changed ("Frames"). Time per frame; the CPU share at 60 frames a second
// is the time times 60. Then, in a run, the frames from a key to the cat's move.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppBackend.h"
#include "GameApp.h"
#include "backend/sdl/KeyboardThumbs.h"
#include "backend/sdl/SdlPresenter.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameRoot.h"
#include "render/DrawList.h"
#include "screens/Main/UiMainPanel.h"
#include "ui/UIManager.h"

namespace {

constexpr int kFrames = 180;

struct Captured {
    std::unique_ptr<app::GameApp> game;       ///< kept alive: the lists point at its sprites
    std::unique_ptr<app::AppBackend> window;  ///< the game's frames poll and present here
    std::vector<engine::DrawList> home, run;
    ~Captured() {
        if (window)
            game->engine().SetBackend(nullptr);
        window.reset();
    }
};

/// A returning player's main screen and run, captured afresh for each benchmark
/// call: one world at a time, so no world outlives its benchmark and the next
/// benchmark's game starts alone.
std::unique_ptr<Captured> Capture(bool withRun, bool window = false) {
    engine::SetLogToStderr(false);
    engine::SetConsoleToStdout(false);
    auto out = std::make_unique<Captured>();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("catgame-presenter-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Past the first-play guide, so start-up ends on the main screen.
    std::filesystem::copy_file(std::filesystem::path(CATGAME_RESOURCE_DIR) / ".." / "tools" /
                                   "scripts" / "screens" / "main-returning.save.json",
                               dir / "VantleGame.json");
    std::ofstream(dir / "desktop_keys_shown") << 1;  // the window's key card seen before
    app::AppOptions o;
    o.headless = !window;
    o.autoplay = true;
    o.seed = 3;
    o.dataDir = dir.string();
    out->game = std::make_unique<app::GameApp>(o);
    if (window)  // before the scene, so it wakes with the window's size
        out->window = std::make_unique<app::AppBackend>(o, out->game->sdk(), [] {});
    out->game->Boot();
    if (out->window) {
        out->window->Attach(out->game->engine());
        out->game->engine().SetBackend(&out->window->backend());
    }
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
        double cachedItems = 0, drawnItems = 0, drawnShare = 0;
        for (auto _ : state) {
            const engine::DrawList& f = frames[i++ % frames.size()];
            if (memory) {
                if (presenter.DrawFrame(f, none))
                    ++drawn;
                else
                    ++skipped;
                cachedItems += presenter.LastFrame().cachedItems;
                drawnItems += presenter.LastFrame().drawnItems;
                drawnShare += presenter.LastFrame().damagedPixels / (1080.0 * 2160.0);
            } else {
                presenter.Draw(f);
                ++drawn;
            }
            SDL_RenderFlush(renderer);
        }
        state.counters["skipped"] = skipped;
        state.counters["drawn"] = drawn;
        if (memory) {
            // Items per frame copied from the kept start and drawn one by one.
            state.counters["copied_items"] =
                benchmark::Counter(cachedItems, benchmark::Counter::kAvgIterations);
            state.counters["drawn_items"] =
                benchmark::Counter(drawnItems, benchmark::Counter::kAvgIterations);
            // The share of the frame's pixels drawn again (only the changed rects).
            state.counters["drawn_share"] =
                benchmark::Counter(drawnShare, benchmark::Counter::kAvgIterations);
        }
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

// A key of the window's keyboard thumbs to the frame that shows its cat moved,
// in the captured run (autoplay never steers): frames from the one whose start
// takes the key, as the window's event pump does, to the one whose update moves
// the cat, both counted. The time is the game's own work of those frames.
void BM_KeyToCatMove(benchmark::State& state) {
    const auto captured = Capture(true);
    DemoLogic::GameRoot* root = DemoLogic::GameRoot::Instance();
    if (captured->run.empty() || !root || !root->ActorCtrl || !root->ActorCtrl->m_CurActor_Left) {
        state.SkipWithError("the run was not reached");
        return;
    }
    constexpr float kFrame = 1.0f / 60;  // the headless game's frame
    app::GameApp& game = *captured->game;
    const DemoLogic::Actor* cat = root->ActorCtrl->m_CurActor_Left;
    engine::KeyboardThumbs thumbs;
    int direction = 1;
    double frames = 0;
    int missed = 0;
    for (auto _ : state) {
        const float x = cat->transform()->position().x;
        thumbs.Press(engine::ThumbSide::Left, direction);
        int n = 0;
        while (n < 30 && cat->transform()->position().x == x) {
            thumbs.Update(kFrame);  // the window slides its thumbs as it pumps events
            game.Step();
            ++n;
        }
        frames += n;
        missed += n >= 30 ? 1 : 0;
        state.PauseTiming();
        for (int i = 0; i < 3; ++i) {
            thumbs.Update(kFrame);
            game.Step();
        }
        thumbs.Release(engine::ThumbSide::Left, direction);
        for (int i = 0; i < 3; ++i)
            game.Step();
        direction = -direction;  // back and forth, clear of the half's ends
        state.ResumeTiming();
    }
    state.counters["frames_to_move"] =
        benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["missed"] = missed;
}
BENCHMARK(BM_KeyToCatMove)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same in the window (SDL's video driver, dummy where there is no display),
// frames paced by the window as its loop paces them: a real key event, pushed
// at a random moment of a frame, to the end of the frame whose present shows
// the cat moved, in wall milliseconds from the push (median, mean and worst).
void BM_KeyEventToShownMove(benchmark::State& state) {
    const auto captured = Capture(true, true);
    DemoLogic::GameRoot* root = DemoLogic::GameRoot::Instance();
    engine::Engine& engine = captured->game->engine();
    engine::Backend* window = engine.backend();
    if (captured->run.empty() || !root || !root->ActorCtrl || !root->ActorCtrl->m_CurActor_Left ||
        !window || window->IsHeadless()) {
        state.SkipWithError("no window, or the run was not reached");
        return;
    }
    const DemoLogic::Actor* cat = root->ActorCtrl->m_CurActor_Left;
    const auto frame = [&] { engine.RunFrame(window->NextFrameDelta()); };
    const auto key = [](Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
    };
    std::uint32_t seed = 7;
    double frames = 0;
    std::vector<double> shown;
    int missed = 0;
    bool right = true;
    for (auto _ : state) {
        const SDL_Scancode code = right ? SDL_SCANCODE_D : SDL_SCANCODE_A;
        frame();
        seed = seed * 1664525u + 1013904223u;
        SDL_Delay((seed >> 16) % 16);  // somewhere in the next frame's wait
        const float x = cat->transform()->position().x;
        const Uint64 pushed = SDL_GetPerformanceCounter();
        key(SDL_KEYDOWN, code);
        int n = 0;
        while (n < 30 && cat->transform()->position().x == x) {
            frame();
            ++n;
        }
        shown.push_back(static_cast<double>(SDL_GetPerformanceCounter() - pushed) * 1000.0 /
                        static_cast<double>(SDL_GetPerformanceFrequency()));
        frames += n;
        missed += n >= 30 ? 1 : 0;
        state.PauseTiming();
        for (int i = 0; i < 3; ++i)
            frame();
        key(SDL_KEYUP, code);
        for (int i = 0; i < 3; ++i)
            frame();
        right = !right;  // back and forth, clear of the half's ends
        state.ResumeTiming();
    }
    if (shown.empty())
        return;
    std::sort(shown.begin(), shown.end());
    double total = 0;
    for (const double ms : shown)
        total += ms;
    state.counters["ms_median"] = shown[shown.size() / 2];
    state.counters["ms_to_shown"] = total / static_cast<double>(shown.size());
    state.counters["ms_worst"] = shown.back();
    state.counters["frames_to_move"] =
        benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["missed"] = missed;
}
BENCHMARK(BM_KeyEventToShownMove)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
