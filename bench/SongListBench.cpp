// The song list on a catalogue of 1000 songs, headless: an open of the screen
// (its first frame, which lists the tab and binds the rows in view), a relist
// of a tab (replace all items, bind the rows in view, one frame) and a scroll
// by one screen (rows re-bound as they come into view, one frame). The goal is
// far under a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "screens/Main/PanelLinks.h"
#include "screens/MusicList/MusicListAdapter.h"
#include "screens/MusicList/MusicListPanel.h"
#include "ui/ScrollRect.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

/// One game with the list open on a 1000-song catalogue, made afresh for each
/// benchmark call: one world at a time, and none outlives its benchmark.
struct OpenList {
    fs::path dir;
    std::unique_ptr<app::GameApp> game;
    DemoLogic::MusicListPanel* panel = nullptr;

    OpenList() {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        dir = fs::temp_directory_path() / ("catgame-songlist-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        nlohmann::json list = nlohmann::json::array();
        for (int id = 1; id <= 1000; ++id)
            list.push_back({{"id", id},
                            {"name", "Song number " + std::to_string(id) + " of a long catalogue"},
                            {"unlock_state", id % 3 == 0 ? 1 : 0},
                            {"type", id % 2},
                            {"bpm", 120}});
        std::ofstream(dir / "content" / "song_list.json") << list.dump();
        std::ofstream(dir / "content" / "remote_config.json")
            << R"({"ab_test": "B", "next_level_type": 0, "default_life": 3})";
        app::AppOptions o;
        o.headless = true;
        o.dataDir = (dir / "data").string();
        o.contentDir = (dir / "content").string();
        game = std::make_unique<app::GameApp>(o);
        game->Boot();
        auto* ui = DemoLogic::UIManager::Instance();
        for (int i = 0; i < 600 && !(panel && ui->IsOpen(panel)); ++i) {
            if (i == 300)
                DemoLogic::PanelLinks::OpenMusicListPanel();
            game->Step();
            panel = ui->GetPanel<DemoLogic::MusicListPanel>();
        }
        for (int i = 0; i < 60; ++i)
            game->Step();
    }
    ~OpenList() {
        game.reset();
        fs::remove_all(dir);
        engine::SetConsoleToStdout(true);
        engine::SetLogToStderr(true);
    }
    DemoLogic::MusicListAdapter* Adapter() const {
        return panel && panel->CtrlView() ? panel->CtrlView()->MusicListAdapter : nullptr;
    }
};

void BM_SongListOpen(benchmark::State& state) {
    OpenList l;
    auto* ui = DemoLogic::UIManager::Instance();
    if (!l.Adapter()) {
        state.SkipWithError("the song list did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        l.panel->Close();
        l.game->Step();
        state.ResumeTiming();
        DemoLogic::PanelLinks::OpenMusicListPanel();
        l.game->Step();
    }
    if (!ui->IsOpen(l.panel) || l.Adapter()->visibleHolders().empty())
        state.SkipWithError("the song list did not reopen");
    else
        state.counters["rows"] = static_cast<double>(l.Adapter()->visibleHolders().size());
}
BENCHMARK(BM_SongListOpen)->Unit(benchmark::kMicrosecond);

void BM_SongListRelistATab(benchmark::State& state) {
    const OpenList l;
    DemoLogic::MusicListAdapter* adapter = l.Adapter();
    if (!adapter) {
        state.SkipWithError("the song list did not open");
        return;
    }
    int type = 0;
    for (auto _ : state) {
        type = 1 - type;
        adapter->OnChangeMusicType(static_cast<DemoLogic::GlobalEnum::MusicType>(type));
        l.game->Step();
    }
    state.counters["songs"] = static_cast<double>(adapter->itemCount());
    state.counters["rows"] = static_cast<double>(adapter->visibleHolders().size());
}
BENCHMARK(BM_SongListRelistATab)->Unit(benchmark::kMicrosecond);

void BM_SongListScrollAScreen(benchmark::State& state) {
    const OpenList l;
    DemoLogic::MusicListAdapter* adapter = l.Adapter();
    engine::ScrollRect* scroll = adapter ? adapter->scrollRect.Get() : nullptr;
    if (!scroll || !scroll->content) {
        state.SkipWithError("the song list did not open");
        return;
    }
    const float screen = scroll->viewRect()->rect().height;
    for (auto _ : state) {
        engine::RectTransform* c = scroll->content.Get();
        const float range = c->rect().height - screen;
        float y = c->anchoredPosition().y + screen;
        if (y > range)
            y = 0;
        c->SetAnchoredPosition({c->anchoredPosition().x, y});
        l.game->Step();
    }
    state.counters["songs"] = static_cast<double>(adapter->itemCount());
}
BENCHMARK(BM_SongListScrollAScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
