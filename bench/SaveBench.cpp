// The save's cost per frame: every frame ends by comparing the player's record
// with the one last written, so an idle frame must cost next to nothing; a
// frame that changed the record writes it (atomically, flushed to disk).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "World.h"
#include "data/MusicListDataMgr.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

using DemoLogic::PlayerDataMgr;

/// A player of a 60-song catalogue and a 40-skin store, in a folder and a world of its own.
class SavedPlayer {
  public:
    SavedPlayer() {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "catgame-save-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_Dir = pattern;
        engine::Application::SetPersistentDataPath(m_Dir.string());
        std::string songs = "[", store = "[";
        for (int i = 1; i <= 60; ++i)
            songs += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
                     R"(,"name":"Song","unlock_state":1,"type":0,"bpm":120})";
        for (int i = 1; i <= 40; ++i)
            store += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(5000 + i) +
                     R"(,"type":)" + (i > 20 ? "1" : "0") + R"(,"unlock_type":0,"unlock_num":5})";
        DemoLogic::MusicListDataMgr::Instance()->OnInit(songs + "]");
        DemoLogic::StoreDataMgr::Instance()->InitStoreList(store + "]");
        PlayerDataMgr::Instance()->LoadSaveFile();
    }
    ~SavedPlayer() {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
        engine::SetConsoleToStdout(true);
        engine::SetLogToStderr(true);
    }

  private:
    engine::World m_World;
    std::filesystem::path m_Dir;
};

void BM_SaveCheckOfAnIdleFrame(benchmark::State& state) {
    SavedPlayer player;
    double now = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerDataMgr::Instance()->SaveIfChanged(now += 1.0 / 60));
}
BENCHMARK(BM_SaveCheckOfAnIdleFrame);

void BM_SaveOfAFrameThatPaidCoins(benchmark::State& state) {
    SavedPlayer player;
    double now = 0;
    for (auto _ : state) {
        PlayerDataMgr::Instance()->OnAddCoin(1);
        if (!PlayerDataMgr::Instance()->SaveIfChanged(now += PlayerDataMgr::kSaveInterval))
            state.SkipWithError("the save was not written");
    }
}
BENCHMARK(BM_SaveOfAFrameThatPaidCoins)->Unit(benchmark::kMicrosecond);

}  // namespace
