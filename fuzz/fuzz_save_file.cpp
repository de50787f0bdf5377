// The save file's content. Whatever is read must save as text that reads back
// to the same record: a save never degrades from one launch to the next.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"

namespace {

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

// Leaves the freshly loaded manager in place, so the caller can go on to check the record behind
// the returned text.
std::string LoadAndSave(const std::string& content) {
    using namespace DemoLogic;
    PlayerDataMgr::ResetForTests();
    PlayerDataMgr::Instance()->OnInit(content);
    return PlayerDataMgr::Instance()->m_PlayerData.ToJsonText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    fuzzing::ResetManagers();
    // The catalogues are loaded once per process. LoadAndSave resets only the player manager, so
    // they serve every input.
    DemoLogic::MusicListDataMgr::Instance()->OnInit(kSongs);
    DemoLogic::StoreDataMgr::Instance()->InitStoreList(kStore);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DemoLogic;
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string first = LoadAndSave(content);
    auto* player = PlayerDataMgr::Instance();
    // These checks hold for any content, even text that isn't JSON: there is a current song, and
    // each song and actor skin of the catalogue has a record.
    fuzzing::Check(player->CurMusicData() != nullptr);
    for (const auto& song : MusicListDataMgr::Instance()->AllMusicDatas())
        fuzzing::Check(player->GetPlayMusicDataById(song.id) != nullptr);
    for (const auto& skin : StoreDataMgr::Instance()->AllActorDatas())
        fuzzing::Check(player->GetPlayerActorDataByID(skin.id) != nullptr);

    // The second pass puts a UTF-8 byte order mark in front, so a marked file has to load like a
    // plain one.
    const std::string second = LoadAndSave(std::string("\xEF\xBB\xBF") + first);
    fuzzing::Check(!PlayerDataMgr::Instance()->IsNewUser());
    fuzzing::Check(first == second);
    return 0;
}
