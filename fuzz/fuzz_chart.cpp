// Chart text as the content bridge delivers it, then the run's track built
// from what was read, as the spawner does when a run begins.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzCommon.h"
#include "World.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/MusicBar.h"

namespace {

DemoLogic::EntityCtrl* g_Spawner = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    static auto world = std::make_unique<engine::World>();
    g_Spawner = engine::GameObject::Create("EntityCtrl")->AddComponent<DemoLogic::EntityCtrl>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using DemoLogic::GameDataMgr;
    using DemoLogic::MusicBar;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* game = GameDataMgr::Instance();
    game->SetCurMusicBarList(text);
    const auto* bars = game->CurPlayMusicBars();
    if (!bars)
        return 0;

    // Every record kept has sane times, in start order.
    for (const auto& bar : *bars) {
        fuzzing::Check(bar.s >= 0 && bar.e >= bar.s && bar.e <= GameDataMgr::kMaxChartMs);
        (void)bar.Lane();
    }
    fuzzing::Check(std::is_sorted(bars->begin(), bars->end(),
                                  [](const MusicBar& a, const MusicBar& b) { return a.s < b.s; }));

    // What was read writes back and reads again as the same chart.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& bar : *bars)
        out.push_back(bar);
    const auto again = MusicBar::ParseChart(out.dump());
    fuzzing::Check(again && *again == *bars);

    // The track: the chart, the coin rain after its last note, the end marker last.
    const std::vector<MusicBar> track = g_Spawner->BuildTrack(*bars);
    if (bars->empty()) {
        fuzzing::Check(track.empty());
        return 0;
    }
    fuzzing::Check(track.size() > bars->size());
    fuzzing::Check(std::equal(bars->begin(), bars->end(), track.begin()));
    int32_t last = 0;
    for (const auto& bar : *bars)
        last = std::max({last, bar.s, bar.e});
    for (size_t i = bars->size(); i < track.size(); ++i)
        fuzzing::Check(track[i].s > last && track[i].e >= track[i].s);
    fuzzing::Check(track.back().t == 4);

    game->Init();
    for (size_t i = 0; i < track.size() + 2 && i < 64; ++i)
        game->OnCreateNote(track);
    return 0;
}
