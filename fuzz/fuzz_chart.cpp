// Chart text as the content bridge delivers it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "gameplay/MusicBar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* game = DemoLogic::GameDataMgr::Instance();
    game->SetCurMusicBarList(text);
    const auto* bars = game->CurPlayMusicBars();
    if (!bars)
        return 0;

    // What was read writes back and reads again as the same chart.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& bar : *bars) {
        out.push_back(bar);
        (void)bar.Lane();
    }
    const auto again = DemoLogic::MusicBar::ParseChart(out.dump());
    fuzzing::Check(again && *again == *bars);

    std::vector<DemoLogic::MusicBar> track = *bars;
    game->Init();
    for (size_t i = 0; i < track.size() + 2 && i < 64; ++i)
        game->OnCreateNote(track);
    return 0;
}
