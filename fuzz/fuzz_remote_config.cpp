// The remote configuration answer, for a first start and for a returning player.
// The first byte picks the stored group: 0 none, 1 "A", anything else "B".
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
    if (size == 0)
        return 0;
    engine::World world;  // fresh managers
    const uint8_t group = data[0] % 3;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto* player = PlayerDataMgr::Instance();
    player->OnInit("");
    if (group != 0)
        player->OnChangeUserType(group == 1 ? "A" : "B");

    auto* game = GameDataMgr::Instance();
    game->OnInitRemoteConfig(text);
    const RemoteConfig* config = game->CurRemoteConfig();
    fuzzing::Check(config != nullptr && game->Heart() == config->default_life);
    fuzzing::Check(player->UserType() == config->ab_test);
    if (group != 0)
        fuzzing::Check(game->Heart() == (group == 1 ? 1 : 3));

    game->AddTwoHeart();
    game->RemoveHeart();
    game->Init();
    fuzzing::Check(game->Heart() >= 1 || config->default_life < 1);
    return 0;
}
