// A returning player on catalogues of 10 thousand to a million songs, headless:
// from boot to the main screen (the song list parsed, the save read and mended
// against it, the main screen's counters), then from the song list button to
// the list's first frame (its tab counters and rows). The goal is under 2 s
// each at a million songs; the point of the ranges is that the time grows
// linearly with the catalogue, not with its square.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "screens/Main/PanelLinks.h"
#include "screens/Main/UiMainPanel.h"
#include "screens/MusicList/MusicListPanel.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

fs::path ResourceSave() {
    return fs::path(CATGAME_SOURCE_DIR) / "tools/scripts/screens/main-returning.save.json";
}

/// A content folder with `songs` songs and a save that has played them all.
struct LargeCatalogue {
    fs::path dir;

    explicit LargeCatalogue(int songs) {
        dir = fs::temp_directory_path() /
              ("catgame-large-bench-" + std::to_string(::getpid()) + "-" + std::to_string(songs));
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        fs::create_directories(dir / "data");
        {
            std::ofstream list(dir / "content" / "song_list.json");
            list << '[';
            for (int id = 1; id <= songs; ++id)
                list << (id > 1 ? "," : "") << R"({"id":)" << id << R"(,"name":"Song number )" << id
                     << R"(","unlock_state":)" << (id % 3 == 0 ? 1 : 0) << R"(,"type":)" << id % 2
                     << R"(,"bpm":120})";
            list << ']';
        }
        std::ofstream(dir / "content" / "remote_config.json")
            << R"({"ab_test": "B", "next_level_type": 0, "default_life": 3})";
        std::ifstream in(ResourceSave());
        auto save = nlohmann::json::parse(in);
        auto& records = save["playerMusicDatas"];
        records = nlohmann::json::array();
        for (int id = 1; id <= songs; ++id)
            records.push_back({{"id", id},
                               {"musicStarLevel", id % 4 - 1},
                               {"musicMaxScoreNum", id % 500},
                               {"musicListened", id % 2},
                               {"passed", id % 4 == 3 ? 1 : 0}});
        std::ofstream(dir / "data" / "VantleGame.json") << save.dump();
    }
    ~LargeCatalogue() { fs::remove_all(dir); }

    app::AppOptions Options() const {
        app::AppOptions o;
        o.headless = true;
        o.dataDir = (dir / "data").string();
        o.contentDir = (dir / "content").string();
        return o;
    }
};

template <class Panel>
bool StepUntilOpen(app::GameApp& game, int maxFrames) {
    auto* ui = DemoLogic::UIManager::Instance();
    for (int i = 0; i < maxFrames; ++i) {
        game.Step();
        if (Panel* p = ui->GetPanel<Panel>(); p && ui->IsOpen(p))
            return true;
    }
    return false;
}

void BM_LargeCatalogueToMainScreen(benchmark::State& state) {
    const LargeCatalogue content(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path save = content.dir / "data" / "VantleGame.json";
        const fs::path kept = content.dir / "save.json";
        fs::copy_file(save, kept, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        {
            app::GameApp game(content.Options());
            game.Boot();
            if (!StepUntilOpen<DemoLogic::UiMainPanel>(game, 60 * 10))
                state.SkipWithError("the main screen did not open within 10 s of game time");
            state.PauseTiming();
        }
        fs::copy_file(kept, save, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(state.range(0));
}
// Each size once: a million songs take seconds to set up and to run.
void CatalogueSizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(10'000, 1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LargeCatalogueToMainScreen)->Apply(CatalogueSizes);

void BM_LargeCatalogueOpenSongList(benchmark::State& state) {
    const LargeCatalogue content(static_cast<int>(state.range(0)));
    app::GameApp game(content.Options());
    game.Boot();
    if (!StepUntilOpen<DemoLogic::UiMainPanel>(game, 60 * 10)) {
        state.SkipWithError("the main screen did not open within 10 s of game time");
        return;
    }
    for (int i = 0; i < 60; ++i)
        game.Step();
    auto* ui = DemoLogic::UIManager::Instance();
    for (auto _ : state) {
        DemoLogic::PanelLinks::OpenMusicListPanel();
        if (!StepUntilOpen<DemoLogic::MusicListPanel>(game, 60))
            state.SkipWithError("the song list did not open within a second of game time");
        state.PauseTiming();
        if (auto* list = ui->GetPanel<DemoLogic::MusicListPanel>())
            list->Close();
        for (int i = 0; i < 60; ++i)
            game.Step();
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LargeCatalogueOpenSongList)->Apply(CatalogueSizes);

}  // namespace
