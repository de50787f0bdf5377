// The song list from the native SDK, and the catalogue queries over it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "World.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DemoLogic;
    engine::World world;  // fresh managers
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* songs = MusicListDataMgr::Instance();
    songs->OnInit(text);
    // The finite test is needed beside the sign test, as infinity is also greater than zero.
    for (const auto& song : songs->AllMusicDatas())
        fuzzing::Check(std::isfinite(song.bpm) && song.bpm > 0.0f);

    // The player is set up after the catalogue, because the checks below expect one music record
    // per song, and a current song exactly when there are songs.
    auto* player = PlayerDataMgr::Instance();
    player->OnInit("");
    fuzzing::Check(player->MusicDataList().size() == songs->AllMusicDatas().size());
    fuzzing::Check(songs->AllMusicDatas().empty() == (player->CurMusicData() == nullptr));

    (void)songs->GetNewSongNum();
    for (auto type : {GlobalEnum::MusicType::Meower, GlobalEnum::MusicType::KPop}) {
        (void)songs->GetTypeNewSongNum(type);
        fuzzing::Check(songs->GetTypeStarNum(type) >= 0);
    }
    const MusicData* free = songs->GetFreeData();
    fuzzing::Check(songs->AllMusicDatas().empty() == (free == nullptr));
    // front() on an empty list is undefined, so an input that yields no songs stops here.
    if (!songs->AllMusicDatas().empty()) {
        const MusicData* byId = songs->GetMusicDataById(songs->AllMusicDatas().front().id);
        // Compares addresses, not values: the lookup must return the first entry itself, even if a
        // later song were to repeat its id.
        fuzzing::Check(byId == &songs->AllMusicDatas().front());
        player->UpdataCurPlayMusicData(3, 3);
    }
    return 0;
}
