// One frame of the play field with the pools at their largest: the sliding
// window's 16 notes with a long food of 200 segments, and the worst case the
// pools allow (100 foods and 1000 segments live). The goal is under 0.1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "World.h"
#include "assets/Resources.h"
#include "assets/Template.h"
#include "core/EventManager.h"
#include "core/GameLayers.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/FoodSkinObjData.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "screens/GameComponents.h"

namespace {

using namespace DemoLogic;

void BM_PlayFieldFrame(benchmark::State& state) {
    engine::SetLogToStderr(false);
    const int consoleSink = engine::AddConsoleSink([](const std::string&) {});
    RegisterGameComponents();
    FoodSkinObjData::RegisterResourceLoader();
    engine::Screen::SetSize(1024, 2048);
    {
        engine::World world{DemoLogic::GameEngineConfig()};
        engine::LoadScene("Scenes/Game");
        GameRoot* root = GameRoot::Instance();
        EntityCtrl* spawner = root->EntityCtrl;
        auto skin = std::make_shared<FoodSkinObjData>(
            *engine::Resources::Load<FoodSkinObjData>("FoodSkinData/6001"));
        skin->LongNoteCut = 100;
        spawner->CurFoodSkinObjData = skin;
        GameDataMgr* data = GameDataMgr::Instance();
        MusicData song;
        song.id = 1;
        song.bpm = 120;
        data->OnChangeCurPlayMusicData(song);
        // Notes keep their place, so every iteration measures the same field.
        data->offsetSpeed = 1e-6f;
        const auto foods = static_cast<int>(state.range(0));
        const auto longFoods = static_cast<int>(state.range(1));
        for (int i = 0; i < foods; ++i) {
            MusicBar bar;
            bar.id = i + 1;
            bar.l = 1 + i % 4;
            bar.s = bar.e = 1000 + 50 * i;
            spawner->CreateBreveEntity(bar, {MusicBar::LaneOf(bar.l).x, 2.0f + 0.05f * i});
        }
        for (int i = 0; i < longFoods; ++i) {
            MusicBar bar;
            bar.id = 5000 + i;
            bar.t = 1;
            bar.l = 1 + i % 4;
            bar.s = 2000;
            bar.e = 2000 + 200 * 100;
            spawner->CreateLongNoteEntity(bar, {MusicBar::LaneOf(bar.l).x, 2.0f});
        }
        root->GameBegin = true;
        world.RunFrame(1.0f / 60);
        for (auto _ : state)
            world.RunFrame(1.0f / 60);
        state.counters["notes"] = static_cast<double>(foods + 200 * longFoods);
    }
    engine::RemoveConsoleSink(consoleSink);
    engine::SetLogToStderr(true);
}
BENCHMARK(BM_PlayFieldFrame)
    ->Args({0, 0})
    ->Args({15, 1})
    ->Args({100, 5})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
