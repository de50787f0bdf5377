// The save file's bytes, through the whole player-record load: the file read
// from a data folder, an unusable one moved aside, lenient reading with its
// copy kept, the write, and the next launch's load. A save never degrades from
// one launch to the next and the bytes of an unusable or mended one are kept.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "FuzzCommon.h"
#include "World.h"
#include "engine/Application.h"

namespace {

namespace fs = std::filesystem;

// The three songs cover unlock_state 0, 1 and 2 and both song types, so a save is read against
// each of them.
constexpr const char* kSongs =
    R"([{"id":101,"name":"Purr","unlock_state":0,"type":0,"bpm":120},)"
    R"({"id":102,"name":"Hiss","unlock_state":1,"type":0,"bpm":90.5},)"
    R"({"id":201,"name":"Meow Pop","unlock_state":2,"type":1,"bpm":128}])";
// Some entries carry unlock_type 2 or 3 with a count, while others leave both keys out.
constexpr const char* kStore =
    R"([{"id":5001,"type":0},{"id":5002,"type":0},{"id":5003,"type":0,"unlock_type":2,"unlock_num":5},)"
    R"({"id":6001,"type":1},{"id":6002,"type":1,"unlock_type":3,"unlock_num":2}])";

fs::path g_Dir;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The files beside the save whose names start with `prefix`.
std::vector<fs::path> Kept(const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(g_Dir))
        if (entry.path().filename().string().starts_with(prefix))
            out.push_back(entry.path());
    return out;
}

/// A launch of the game on the data folder: a fresh world with the catalogues
/// loaded and the save not yet read.
void Launch(std::optional<engine::World>& world) {
    world.reset();
    world.emplace();
    engine::Application::SetPersistentDataPath(g_Dir.string());
    DemoLogic::MusicListDataMgr::Instance()->OnInit(kSongs);
    DemoLogic::StoreDataMgr::Instance()->InitStoreList(kStore);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "catgame-fuzz-save-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_Dir = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_Dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DemoLogic;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : fs::directory_iterator(g_Dir))
        fs::remove_all(entry.path());
    std::optional<engine::World> world;
    Launch(world);
    const std::string path = PlayerDataMgr::SaveFilePath();
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    auto* player = PlayerDataMgr::Instance();
    player->LoadSaveFile();
    fuzzing::Check(player->HasRecord() && player->CurMusicData() != nullptr);
    fuzzing::Check(player->Coin() >= 0);
    for (const auto& song : MusicListDataMgr::Instance()->AllMusicDatas())
        fuzzing::Check(player->GetPlayMusicDataById(song.id) != nullptr);
    for (const auto& skin : StoreDataMgr::Instance()->AllActorDatas())
        fuzzing::Check(player->GetPlayerActorDataByID(skin.id) != nullptr);
    for (const auto& record : player->MusicDataList())
        fuzzing::Check(record.musicStarLevel >= -1 && record.musicStarLevel <= 3);

    const auto broken = Kept("VantleGame.json.broken-");
    if (player->IsNewUser()) {
        // Unusable: its bytes are kept aside, whole.
        fuzzing::Check(broken.size() == 1 && ReadAll(broken[0]) == bytes);
    } else {
        fuzzing::Check(broken.empty());
    }
    const PlayerData first = player->m_PlayerData;
    fuzzing::Check(player->SaveData());
    for (const auto& copy : Kept("VantleGame.json.as-read-"))
        fuzzing::Check(ReadAll(copy) == bytes);
    fuzzing::Check(Kept("VantleGame.json.tmp-").empty());

    // The next launch reads what was written as the same record, with no mend.
    Launch(world);
    player = PlayerDataMgr::Instance();
    player->LoadSaveFile();
    fuzzing::Check(!player->IsNewUser());
    fuzzing::Check(player->m_PlayerData == first);
    return 0;
}
