// A key of the window's keyboard thumbs to the frame that shows the cat moved,
// in a returning player's autoplayed run: frames from the one whose start takes
// the key (as the window's event pump does) to the one whose update moves the
// cat, both counted. Headless, so the frames are exactly 1/60 s; the time per
// iteration is the game's own work of those frames, without drawing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameApp.h"
#include "backend/sdl/KeyboardThumbs.h"
#include "core/EventManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameRoot.h"
#include "screens/Guide/GuidePanel.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/Playing/PlayingPanel.h"
#include "ui/UIManager.h"

namespace {

constexpr float kFrame = 1.0f / 60;

template <class Panel>
bool IsOpen() {
    auto* ui = DemoLogic::UIManager::Instance();
    auto* panel = ui ? ui->GetPanel<Panel>() : nullptr;
    return panel && ui->IsOpen(panel);
}

std::unique_ptr<app::GameApp> Boot(const std::filesystem::path& dir) {
    app::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 5;
    o.dataDir = dir.string();
    auto game = std::make_unique<app::GameApp>(o);
    game->Boot();
    return game;
}

// A run under way, its notes caught by autoplay (which never steers).
app::GameApp* Run() {
    static app::GameApp* game = [] {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("catgame-input-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        {
            // A first start ends on the guide; a returning player is past it.
            auto first = Boot(dir);
            for (int i = 0; i < 60 * 10 && !IsOpen<DemoLogic::GuidePanel>(); ++i)
                first->Step();
            DemoLogic::PlayerDataMgr::Instance()->OnChangeGuideState(0);
            DemoLogic::PlayerDataMgr::Instance()->SaveData();
        }
        DemoLogic::EventManager::ClearAllForTests();
        auto* g = Boot(dir).release();
        for (int i = 0; i < 60 * 10 && !IsOpen<DemoLogic::UiMainPanel>(); ++i)
            g->Step();
        DemoLogic::EventManager::OnStartGesture.BroadCastEvent();
        for (int i = 0; i < 60 * 4; ++i)
            g->Step();
        return g;
    }();
    return game;
}

void BM_KeyToCatMove(benchmark::State& state) {
    app::GameApp* game = Run();
    DemoLogic::GameRoot* root = DemoLogic::GameRoot::Instance();
    if (!IsOpen<DemoLogic::PlayingPanel>() || !root || !root->ActorCtrl ||
        !root->ActorCtrl->m_CurActor_Left) {
        state.SkipWithError("the run was not reached");
        return;
    }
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
            game->Step();
            ++n;
        }
        frames += n;
        missed += n >= 30 ? 1 : 0;
        state.PauseTiming();
        for (int i = 0; i < 3; ++i) {
            thumbs.Update(kFrame);
            game->Step();
        }
        thumbs.Release(engine::ThumbSide::Left, direction);
        for (int i = 0; i < 3; ++i)
            game->Step();
        direction = -direction;  // back and forth, clear of the half's ends
        state.ResumeTiming();
    }
    state.counters["frames_to_move"] =
        benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["missed"] = missed;
}
BENCHMARK(BM_KeyToCatMove)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
