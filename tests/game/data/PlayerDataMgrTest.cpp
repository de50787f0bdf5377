/*
 * Checks PlayerDataMgr, which keeps the player's record in memory and in the VantleGame.json save.
 * The tests write a save, or none, load the catalogues and then the save, change the record, and
 * compare the file and its neighbours in the folder. Catalogues come first because defaults, added
 * records and fallbacks are taken from them. Three kinds of neighbour matter: ".broken-" for a
 * save that could not be used, ".as-read-" for a copy kept before values are lost, and ".tmp-" for
 * an unfinished write. SaveIfChanged takes the time as an argument, so no test waits on a clock.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FileSizeLimit.h"
#include "data/SaveFile.h"
#include "game/data/DataFixture.h"

namespace DemoLogic::testing {
namespace {

using nlohmann::json;
using testing_support::FileSizeLimit;

class PlayerDataMgrTest : public DataFixture {
  protected:
    /// The save as written, parsed; asserts the byte-order mark and compactness.
    json SavedDocument() {
        // Calling this writes the save, so it also triggers whatever the first write after a load
        // does. EXPECT is used because the ASSERT macros return without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(Player()->SaveData());
        const std::string bytes = ReadSave();
        EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        return json::parse(bytes.substr(3));
    }

    // rfind with position 0 matches at the start of the name only, so this is a prefix test.
    std::vector<std::string> BrokenFiles() const {
        std::vector<std::string> out;
        for (const auto& name : FilesInDir())
            if (name.rfind("VantleGame.json.broken-", 0) == 0)
                out.push_back(name);
        return out;
    }
};

TEST_F(PlayerDataMgrTest, NewPlayerGetsEveryDefault) {
    LoadCatalogues();
    Player()->LoadSaveFile();
    EXPECT_TRUE(Player()->IsNewUser());
    // Written and parsed back, so the defaults are checked as they reach the file and not just in
    // memory.
    const json doc = SavedDocument();

    // The current song of a new player is the first one in the catalogue, stored as a whole song
    // and not as an id.
    const json song101 = {
        {"id", 101}, {"name", "Purr"}, {"unlock_state", 0}, {"type", 0}, {"bpm", 120.0}};
    // The star level doubles as the lock: -1 is a locked song, 0 an unlocked one without stars.
    auto song = [](int id, int stars) {
        return json{{"id", id},
                    {"musicStarLevel", stars},
                    {"musicMaxScoreNum", 0},
                    {"musicListened", 0},
                    {"passed", 0}};
    };
    auto skin = [](int id, int state, int previewed) {
        return json{{"id", id},
                    {"state", state},
                    {"ad_count", 0},
                    {"play_progress", 0},
                    {"previewed", previewed}};
    };
    const struct {
        const char* key;
        json expected;
    } kCases[] = {
        {"openEffectSound", 1},
        {"canListenLoopBGM", 0},
        {"curMusicData", song101},
        {"Coin", 0},
        // Locked unless unlock_state is 0, in catalogue order.
        {"playerMusicDatas",
         json::array({song(101, 0), song(102, -1), song(201, -1), song(202, 0)})},
        // Free skins are owned and previewed; others locked in unlock_type + 2.
        {"playerActorDatas", json::array({skin(5001, 1, 1), skin(5002, 1, 1), skin(5003, 2, 0),
                                          skin(5005, 3, 0), skin(5007, 4, 0), skin(5009, 5, 0)})},
        {"playerFoodDatas", json::array({skin(6001, 1, 1), skin(6004, 3, 0)})},
        {"totalStarNum_Meower", 0},
        {"totalStarNum_KPop", 0},
        {"curUsingActorSkinId_Lf", 5001},
        {"curUsingActorSkinId_Rt", 5002},
        {"curUsingFoodSkinId", 6001},
        {"signDay", 0},
        {"getSignReward", 0},
        {"lastLoginDay", ""},
        {"guideState", 1},
        {"winCount", 0},
        {"hasRecommend", 0},
        {"hasRated", 0},
        {"userType", ""},
        {"numberOfSettlements", 0},
    };
    // The loop below looks up expected keys only. Comparing the sizes catches a key that was added
    // to the save but not to this table.
    EXPECT_EQ(doc.size(), std::size(kCases)) << doc.dump();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(doc.contains(c.key));
        EXPECT_EQ(doc[c.key], c.expected);
    }
}

TEST_F(PlayerDataMgrTest, NoFileMeansANewPlayer) {
    LoadCatalogues();
    Player()->LoadSaveFile();
    EXPECT_TRUE(Player()->IsNewUser());
    EXPECT_EQ(Player()->CurPlayMusicId(), 101);
    // A missing file is the normal first start, unlike an empty one, which is moved aside as
    // unusable.
    EXPECT_TRUE(BrokenFiles().empty());
}

// A save written by the game, with every field away from its default.
constexpr const char* kSavedText =
    "\xEF\xBB\xBF"
    R"({"openEffectSound":0,"canListenLoopBGM":1,)"
    R"("curMusicData":{"id":102,"name":"Hiss","unlock_state":1,"type":0,"bpm":90.5},"Coin":1234,)"
    R"("playerMusicDatas":[{"id":101,"musicStarLevel":3,"musicMaxScoreNum":250,"musicListened":1,"passed":1},)"
    R"({"id":102,"musicStarLevel":1,"musicMaxScoreNum":80,"musicListened":1,"passed":0},)"
    R"({"id":201,"musicStarLevel":-1,"musicMaxScoreNum":0,"musicListened":0,"passed":0},)"
    R"({"id":202,"musicStarLevel":2,"musicMaxScoreNum":99,"musicListened":1,"passed":1}],)"
    R"("playerActorDatas":[{"id":5001,"state":1,"ad_count":0,"play_progress":0,"previewed":1},)"
    R"({"id":5002,"state":0,"ad_count":0,"play_progress":0,"previewed":1},)"
    R"({"id":5003,"state":2,"ad_count":0,"play_progress":0,"previewed":0},)"
    R"({"id":5005,"state":0,"ad_count":3,"play_progress":0,"previewed":1},)"
    R"({"id":5007,"state":4,"ad_count":0,"play_progress":0,"previewed":1},)"
    R"({"id":5009,"state":5,"ad_count":0,"play_progress":2,"previewed":0}],)"
    R"("playerFoodDatas":[{"id":6001,"state":1,"ad_count":0,"play_progress":0,"previewed":1},)"
    R"({"id":6004,"state":0,"ad_count":2,"play_progress":0,"previewed":1}],)"
    R"("totalStarNum_Meower":4,"totalStarNum_KPop":2,"curUsingActorSkinId_Lf":5005,)"
    R"("curUsingActorSkinId_Rt":5002,"curUsingFoodSkinId":6004,"signDay":3,"getSignReward":1,)"
    R"("lastLoginDay":"07-03-2024","guideState":0,"winCount":17,"hasRecommend":1,"hasRated":1,)"
    R"("userType":"B","numberOfSettlements":21})";

TEST_F(PlayerDataMgrTest, SaveRoundTripsByteForByte) {
    LoadCatalogues();
    WriteSave(kSavedText);
    Player()->LoadSaveFile();
    EXPECT_FALSE(Player()->IsNewUser());
    EXPECT_EQ(Player()->Coin(), 1234);
    EXPECT_EQ(Player()->UserType(), "B");
    ASSERT_TRUE(Player()->SaveData());
    // Equal bytes mean that the mark, the key order, the compact form and numbers such as 90.5 all
    // survive reading and writing.
    EXPECT_EQ(ReadSave(), kSavedText);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"VantleGame.json"});
}

TEST_F(PlayerDataMgrTest, ReaderAcceptsASaveWithoutTheMarkAndWritesItBack) {
    LoadCatalogues();
    // The byte-order mark is three bytes long. The reader does without it, and the next write puts
    // it back.
    const std::string withoutMark = std::string(kSavedText).substr(3);
    WriteSave(withoutMark);
    Player()->LoadSaveFile();
    EXPECT_FALSE(Player()->IsNewUser());
    ASSERT_TRUE(Player()->SaveData());
    EXPECT_EQ(ReadSave(), kSavedText);
}

TEST_F(PlayerDataMgrTest, UnusableSaveIsMovedAsideNotOverwritten) {
    LoadCatalogues();
    const struct {
        const char* name;
        std::string bytes;
    } kCases[] = {
        // Writes are atomic, so an empty file is no save of ours: kept, not
        // silently replaced by a new player's.
        {"zero bytes", ""},
        {"not JSON", "{\"Coin\":12"},
        {"only a mark", "\xEF\xBB\xBF"},
        {"an array", "[1,2]"},
        {"lists missing", R"({"Coin":500,"userType":"B"})"},
        {"one list missing", R"({"playerMusicDatas":[],"playerActorDatas":[]})"},
        {"a list of the wrong type",
         R"({"playerMusicDatas":{},"playerActorDatas":[],"playerFoodDatas":[]})"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadCatalogues();
        // The folder is emptied for each case, otherwise the moved file of the case before would
        // be counted in BrokenFiles.
        for (const auto& name : FilesInDir())
            std::filesystem::remove(dir / name);
        logs.clear();
        WriteSave(c.bytes);

        // An unusable save ends in a new player's defaults, even where it held a readable value:
        // the case with Coin 500 but no lists also gives 0 coins.
        Player()->LoadSaveFile();
        EXPECT_TRUE(Player()->IsNewUser());
        EXPECT_EQ(Player()->Coin(), 0);
        EXPECT_EQ(Player()->GuideState(), 1);
        EXPECT_TRUE(Logged("moved it to"));
        const auto broken = BrokenFiles();
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(ReadFile(dir / broken[0]), c.bytes);

        // The new player's save takes the usual name, and the file moved aside must keep its bytes
        // through that write.
        ASSERT_TRUE(Player()->SaveData());
        EXPECT_EQ(ReadFile(dir / broken[0]), c.bytes);
        EXPECT_FALSE(ReadSave().empty());
    }
}

TEST_F(PlayerDataMgrTest, FailedWriteLeavesThePreviousSaveIntact) {
    LoadCatalogues();
    WriteSave(kSavedText);
    Player()->LoadSaveFile();
    Player()->OnAddCoin(1000);
    {
        // A full disk: no file of this process may grow past a few bytes.
        FileSizeLimit full(16);
        // The limit ends with this block, so the second SaveData below runs without it.
        EXPECT_FALSE(Player()->SaveData());
    }
    // The old save is untouched because the new content goes to a file beside it first and
    // replaces it only once it is complete.
    EXPECT_EQ(ReadSave(), kSavedText);
    EXPECT_TRUE(Logged("文件写入失败:" + SavePath()));
    EXPECT_FALSE(Player()->LastSaveError().empty());
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"VantleGame.json"}) << "no temporary left";

    ASSERT_TRUE(Player()->SaveData());
    // 1234 from the file plus the 1000 added before the failed write: the failure did not lose the
    // change in memory. A write that succeeds also clears the last error.
    EXPECT_NE(ReadSave().find("\"Coin\":2234"), std::string::npos);
    EXPECT_TRUE(Player()->LastSaveError().empty());
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"VantleGame.json"});
}

// Renaming a finished file over the save's path would replace the link itself and leave the real
// file old. The write therefore has to happen in the folder of the file at the end of the links.
TEST_F(PlayerDataMgrTest, ASaveThatIsALinkIsWrittenThroughIt) {
    namespace fs = std::filesystem;
    const fs::path elsewhere = dir / "synced";
    fs::create_directories(elsewhere);
    const fs::path real = elsewhere / "save.json";
    struct Case {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links;  ///< link, what it points at
    };
    const Case kCases[] = {
        {"an absolute link", {{SavePath(), real}}},
        {"a relative link", {{SavePath(), "synced/save.json"}}},
        {"a link to a link", {{SavePath(), "hop"}, {dir / "hop", real}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Restart();
        LoadCatalogues();
        for (const auto& name : FilesInDir())
            fs::remove_all(dir / name);
        // The clean-up above may have taken this folder with it. If it is still there the call
        // does nothing.
        fs::create_directories(elsewhere);
        std::ofstream(real, std::ios::binary) << kSavedText;
        // A symbolic link may be made before its target exists, so in the third case the link to
        // "hop" can come first. Relative targets are resolved from the folder that holds the link.
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to, link);
        // A dead game's unfinished write beside the file the link points at.
        std::ofstream(SaveFile::TempPathFor(SavePath()) + "a1B2c3") << "{";

        Player()->LoadSaveFile();
        EXPECT_EQ(Player()->Coin(), 1234);
        // A change to 1235 coins makes the new content differ from the old, so the check on the
        // real file cannot pass without a write.
        Player()->OnAddCoin(1);
        ASSERT_TRUE(Player()->SaveData());
        // Every link of the case must still be a link and still point at the same place, the
        // middle one of a chain included.
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link), to);
        }
        EXPECT_NE(ReadFile(real).find("\"Coin\":1235"), std::string::npos);
        std::vector<std::string> beside;
        for (const auto& e : fs::directory_iterator(elsewhere))
            beside.push_back(e.path().filename().string());
        EXPECT_EQ(beside, std::vector<std::string>{"save.json"}) << "no temporary left";
    }
}

TEST_F(PlayerDataMgrTest, UnfinishedWritesOfADeadGameAreClearedAtLoad) {
    LoadCatalogues();
    WriteSave(kSavedText);
    // The two leftovers end in six letters or digits and are removed at load. The name ending in
    // "notmine.txt" shares the prefix but not that form, so it stays.
    const std::string temp = SaveFile::TempPathFor(SavePath());
    for (const std::string& name : {temp + "a1B2c3", temp + "zzzzzz"})
        std::ofstream(name) << "{\"Coin\":";
    std::ofstream(temp + "notmine.txt") << "kept";

    Player()->LoadSaveFile();
    EXPECT_FALSE(Player()->IsNewUser());
    EXPECT_EQ(Player()->Coin(), 1234);
    // Besides the cleared leftovers this shows that the real save was not disturbed. The
    // comparison depends on FilesInDir giving the names in sorted order.
    EXPECT_EQ(FilesInDir(),
              (std::vector<std::string>{"VantleGame.json", "VantleGame.json.tmp-notmine.txt"}));
}

TEST_F(PlayerDataMgrTest, SaveDoesNothingBeforeARecordExists) {
    // Neither OnInit nor LoadSaveFile has run. Writing now would put an empty record where a real
    // save may be, so the call returns false and creates no file.
    EXPECT_FALSE(Player()->SaveData());
    EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(PlayerDataMgrTest, SaveFromBeforeAStoreUpdateGainsTheNewSkinsAtTheEnd) {
    // The save knows two cats and one food; the store now has more of each.
    LoadCatalogues();
    // The cats are saved as 5002 before 5001, the reverse of the catalogue, to show that the saved
    // order is kept and new entries go behind it.
    const std::string oldSave =
        R"({"curMusicData":{"id":101,"name":"Purr","unlock_state":0,"type":0,"bpm":120},)"
        R"("playerMusicDatas":[{"id":101,"musicStarLevel":2,"musicMaxScoreNum":40,"musicListened":1,"passed":1}],)"
        R"("playerActorDatas":[{"id":5002,"state":0,"ad_count":0,"play_progress":0,"previewed":1},)"
        R"({"id":5001,"state":1,"ad_count":0,"play_progress":0,"previewed":1}],)"
        R"("playerFoodDatas":[{"id":6001,"state":0,"ad_count":0,"play_progress":0,"previewed":1}],)"
        R"("curUsingActorSkinId_Lf":5001,"curUsingActorSkinId_Rt":5002,"curUsingFoodSkinId":6001})";
    WriteSave(oldSave);
    Player()->LoadSaveFile();

    std::vector<std::vector<int>> actors;
    for (const auto& r : Player()->playerActorDatas())
        actors.push_back({r.id, r.state, r.previewed});
    // Known skins keep the state they were saved with, while added ones get the state a new player
    // would have, such as 2 for 5003 and 5 for 5009.
    EXPECT_EQ(
        actors,
        (std::vector<std::vector<int>>{
            {5002, 0, 1}, {5001, 1, 1}, {5003, 2, 0}, {5005, 3, 0}, {5007, 4, 0}, {5009, 5, 0}}));
    std::vector<std::vector<int>> foods;
    for (const auto& r : Player()->playerFoodDatas())
        foods.push_back({r.id, r.state, r.previewed});
    EXPECT_EQ(foods, (std::vector<std::vector<int>>{{6001, 0, 1}, {6004, 3, 0}}));

    // Songs that came after the save get a record by the new-player rule.
    std::vector<std::vector<int>> songs;
    for (const auto& r : Player()->MusicDataList())
        songs.push_back({r.id, r.musicStarLevel, r.musicMaxScoreNum});
    // Song 101 keeps its 2 stars and 40 points. 102 and 201 arrive locked at -1, and 202, which
    // the catalogue gives as unlocked, arrives at 0.
    EXPECT_EQ(songs, (std::vector<std::vector<int>>{
                         {101, 2, 40}, {102, -1, 0}, {201, -1, 0}, {202, 0, 0}}));
    EXPECT_NE(Player()->GetPlayMusicDataById(202), nullptr);
}

TEST_F(PlayerDataMgrTest, CurrentSongAndWornSkinsGoneFromTheCataloguesFallBack) {
    LoadCatalogues();
    // Song 999 and skins 5999 and 6999 are in no catalogue, so they fall back to 101, 5001 and
    // 6001. Skin 5003 exists and stays worn, although the empty list means its record is newly
    // made and locked.
    WriteSave(
        R"({"curMusicData":{"id":999,"name":"Gone","bpm":100},"playerMusicDatas":[],)"
        R"("playerActorDatas":[],"playerFoodDatas":[],)"
        R"("curUsingActorSkinId_Lf":5999,"curUsingActorSkinId_Rt":5003,"curUsingFoodSkinId":6999})");
    Player()->LoadSaveFile();
    ASSERT_NE(Player()->CurMusicData(), nullptr);
    EXPECT_EQ(Player()->CurPlayMusicId(), 101);
    EXPECT_EQ(Player()->CurMusicData()->name, "Purr");
    EXPECT_EQ(Player()->CurUsingActorSkinId_Lf(), 5001);
    EXPECT_EQ(Player()->CurUsingActorSkinId_Rt(), 5003);
    EXPECT_EQ(Player()->CurUsingFoodSkinId(), 6001);
}

TEST_F(PlayerDataMgrTest, NewPlayerWithAnEmptyCatalogueHasNoCurrentSong) {
    // Only the store list is loaded, so there are skins but no songs to choose a current one from.
    StoreDataMgr::Instance()->InitStoreList(kStoreList);
    Player()->LoadSaveFile();
    EXPECT_TRUE(Player()->IsNewUser());
    // With no current song the pointers are null and the id is 0, so callers have to check before
    // using them.
    EXPECT_EQ(Player()->CurMusicData(), nullptr);
    EXPECT_EQ(Player()->CurPlayMusicId(), 0);
    EXPECT_EQ(Player()->GetCurPlayMusicData(), nullptr);
    EXPECT_TRUE(Logged("song catalogue is empty"));
    // A run result has no record to go to here. It is dropped, and no star count is reported.
    Player()->UpdataCurPlayMusicData(10, 3);
    EXPECT_TRUE(properties.empty());

    // Saved without a song, it gets the first one once the catalogue loads.
    ASSERT_TRUE(Player()->SaveData());
    // Starts over with the file still in the folder. Its lists are present, the song list being
    // merely empty, so it counts as a usable save and the player is not new.
    Restart();
    LoadCatalogues();
    Player()->LoadSaveFile();
    EXPECT_FALSE(Player()->IsNewUser());
    EXPECT_EQ(Player()->CurPlayMusicId(), 101);
}

TEST_F(PlayerDataMgrTest, CoinsMoveWithoutBoundButNeverWrap) {
    LoadCatalogues();
    Player()->OnInit("");
    int coinEvents = 0;
    EventManager::OnUpdataCoin.AddEventHandler(engine::Action<>([&] { ++coinEvents; }));
    // Sums that leave the 32-bit range stop at its end: INT_MAX - 1 plus 5 gives INT_MAX. Taking
    // INT_MIN from 0 would be 2^31, one more than INT_MAX, so it stops there too. Inside the range
    // a balance may go below zero, as 10 - 30 = -20 shows.
    const struct {
        int32_t start;
        bool add;
        int32_t num;
        int32_t expected;
    } kCases[] = {
        {0, true, 50, 50},
        {10, false, 30, -20},
        {INT_MAX - 1, true, 5, INT_MAX},
        {INT_MIN + 1, false, 5, INT_MIN},
        {0, true, INT_MIN, INT_MIN},
        {0, false, INT_MIN, INT_MAX},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.add ? " + " : " - ") + std::to_string(c.num));
        // Set directly on the record, which raises no event and reports nothing, so the counts
        // below belong to the one call under test.
        Player()->m_PlayerData.Coin = c.start;
        properties.clear();
        coinEvents = 0;
        if (c.add) {
            Player()->OnAddCoin(c.num);
        } else {
            Player()->OnReduceCoin(c.num);
        }
        EXPECT_EQ(Player()->Coin(), c.expected);
        EXPECT_EQ(coinEvents, 1);
        // The reported value is the balance after the change, not the amount moved, and it goes
        // out once even where the result was held at a limit.
        ASSERT_EQ(properties.size(), 1u);
        EXPECT_EQ(properties[0],
                  (std::pair<std::string, std::string>{"gold_num", std::to_string(c.expected)}));
    }
}

TEST_F(PlayerDataMgrTest, RunResultKeepsTheBestAndAlwaysReports) {
    LoadCatalogues();
    const struct {
        const char* name;
        int32_t stars, score;  // before the run
        int32_t runStars, runScore;
        int32_t bestStars, bestScore;
    } kCases[] = {
        {"better", 1, 50, 2, 80, 2, 80},
        {"worse", 3, 90, 1, 10, 3, 90},
        {"locked song's first run", -1, 0, 0, 12, 0, 12},
        {"more stars, lower score", 1, 90, 3, 40, 3, 90},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Restart();
        LoadCatalogues();
        Player()->OnInit("");
        // Song 202 is KPop and 101 is of the other category, so the two totals below can be told
        // apart.
        Player()->SetCurMusicData(*MusicListDataMgr::Instance()->GetMusicDataById(202));
        PlayerMusicData* record = Player()->GetPlayMusicDataById(202);
        record->musicStarLevel = c.stars;
        record->musicMaxScoreNum = c.score;
        Player()->GetPlayMusicDataById(101)->musicStarLevel = 2;
        std::vector<int32_t> updated;
        EventManager::OnUpdataMusicItem.AddEventHandler(
            engine::Action<int32_t>([&](int32_t id) { updated.push_back(id); }));
        properties.clear();

        // The score is the first argument and the stars the second, the reverse of the order in
        // the table.
        Player()->UpdataCurPlayMusicData(c.runScore, c.runStars);
        // Stars and score are compared separately: in the last case the 3 stars come from the new
        // run and the 90 points from an earlier one.
        EXPECT_EQ(record->musicStarLevel, c.bestStars);
        EXPECT_EQ(record->musicMaxScoreNum, c.bestScore);
        EXPECT_EQ(updated, std::vector<int32_t>{202});
        EXPECT_EQ(Player()->TotalStarNum_Meower(), 2);
        // Song 201 is in the same category and locked at -1. The total equals the stars of 202
        // alone, so a locked song counts as 0 and does not subtract.
        EXPECT_EQ(Player()->TotalStarNum_KPop(), std::max(c.bestStars, 0));
        ASSERT_EQ(properties.size(), 1u);
        EXPECT_EQ(properties[0].first, "star_num");
        // The sum covers both categories, so in the "worse" case it is 2 + 3 = 5. It is sent even
        // though that run improved nothing.
        EXPECT_EQ(properties[0].second, std::to_string(2 + std::max(c.bestStars, 0)));
    }
}

TEST_F(PlayerDataMgrTest, SettersOfAnUnknownIdLogAndChangeNothing) {
    LoadCatalogues();
    Player()->OnInit("");
    // A full copy of the record, compared afterwards, catches a change to any field that takes
    // part in the comparison and not just the ones named here.
    const PlayerData before = Player()->m_PlayerData;
    int musicEvents = 0;
    EventManager::OnUpdataMusicItem.AddEventHandler(
        engine::Action<int32_t>([&](int32_t) { ++musicEvents; }));
    const struct {
        const char* message;
        // A plain function pointer accepts only lambdas that capture nothing, which is why they
        // reach the manager through Instance().
        void (*call)();
    } kCases[] = {
        {"find no music",
         [] { PlayerDataMgr::Instance()->SetPlayerMusicDataMusicStarLevelByID(7, 3); }},
        {"find no actor", [] { PlayerDataMgr::Instance()->SetPlayerActorDataStateByID(7, 0); }},
        {"find no food", [] { PlayerDataMgr::Instance()->SetPlayerFoodDataStateByID(7, 0); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        logs.clear();
        c.call();
        // Comparing the whole log requires exactly one line per call, with nothing before or after
        // the message.
        EXPECT_EQ(logs, std::vector<std::string>{c.message});
    }
    Player()->OnSetMusicListenedById(7);
    Player()->PreviewPlayerActorData(7);
    Player()->PreviewPlayerFoodData(7);
    EXPECT_EQ(Player()->m_PlayerData, before);
    EXPECT_EQ(musicEvents, 0);

    // The same setter with a known id changes the record and raises the event once, which proves
    // that the handler was attached while the count stayed at 0.
    Player()->SetPlayerMusicDataMusicStarLevelByID(201, 2);
    EXPECT_EQ(Player()->GetPlayMusicDataById(201)->musicStarLevel, 2);
    EXPECT_EQ(musicEvents, 1);
}

TEST_F(PlayerDataMgrTest, DuplicateSongIdsActOnTheFirstRecord) {
    // The catalogue refuses a repeated id; a save may still carry two records.
    LoadCatalogues(R"([{"id":5,"name":"one","bpm":100}])");
    Player()->OnInit(
        R"({"playerMusicDatas":[{"id":5,"musicStarLevel":0},{"id":5,"musicStarLevel":-1}],)"
        R"("playerActorDatas":[],"playerFoodDatas":[]})");
    // Loading keeps both records, so lookups must settle on one of them. Each setter below changes
    // the first and leaves the second as it was read.
    ASSERT_EQ(Player()->MusicDataList().size(), 2u);
    Player()->SetPlayerMusicDataMusicStarLevelByID(5, 3);
    Player()->OnSetMusicListenedById(5);
    EXPECT_EQ(Player()->MusicDataList()[0].musicStarLevel, 3);
    EXPECT_EQ(Player()->MusicDataList()[0].musicListened, 1);
    EXPECT_EQ(Player()->MusicDataList()[1].musicStarLevel, -1);
    EXPECT_EQ(Player()->MusicDataList()[1].musicListened, 0);
}

TEST_F(PlayerDataMgrTest, NewSkinCountFollowsPreviews) {
    LoadCatalogues();
    Player()->OnInit("");
    // New means not yet previewed. The free skins start as previewed, which leaves 5003, 5005,
    // 5007 and 5009 among the cats and 6004 among the foods.
    EXPECT_EQ(Player()->GetNewActorSkinNum(), 4);
    EXPECT_EQ(Player()->GetNewFoodSkinNum(), 1);
    Player()->PreviewPlayerActorData(5003);
    Player()->PreviewPlayerFoodData(6004);
    EXPECT_EQ(Player()->GetNewActorSkinNum(), 3);
    EXPECT_EQ(Player()->GetNewFoodSkinNum(), 0);

    // A store entry met again does not get a second record.
    Player()->OnAddActorDatas(StoreDataMgr::Instance()->AllActorDatas()[2]);
    // Still the six records made from the catalogue: adding goes by id and skips one that is
    // already there.
    EXPECT_EQ(Player()->playerActorDatas().size(), 6u);
}

TEST_F(PlayerDataMgrTest, EffectSoundSwitchNeedsARecord) {
    // Without a record the switch does nothing and the sound reads as off. The record made by
    // OnInit starts at 1, so the next switch gives 0; a remembered early switch would show here.
    Player()->OnChangeEffectSoundSwitch();
    EXPECT_EQ(Player()->OpenEffectSound(), 0);
    LoadCatalogues();
    Player()->OnInit("");
    Player()->OnChangeEffectSoundSwitch();
    EXPECT_EQ(Player()->OpenEffectSound(), 0);
    Player()->OnChangeEffectSoundSwitch();
    EXPECT_EQ(Player()->OpenEffectSound(), 1);
}

TEST_F(PlayerDataMgrTest, FoodSkinChangeIsAnnounced) {
    LoadCatalogues();
    Player()->OnInit("");
    int changes = 0;
    EventManager::OnChangeFoodSkin.AddEventHandler(engine::Action<>([&] { ++changes; }));
    Player()->UpdataCurUsingFoodSkinId(6004);
    // The flag picks the side: true sets the Lf skin and false the Rt one. Neither call raises the
    // food event, so the count stays at 1.
    Player()->UpdataCurUsingActorSkinId(5003, true);
    Player()->UpdataCurUsingActorSkinId(5005, false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Player()->CurUsingFoodSkinId(), 6004);
    EXPECT_EQ(Player()->CurUsingActorSkinId_Lf(), 5003);
    EXPECT_EQ(Player()->CurUsingActorSkinId_Rt(), 5005);
}

TEST_F(PlayerDataMgrTest, MistypedOrOutOfRangeFieldsAreReadLenientlyAndTheFileKept) {
    LoadCatalogues();
    const json saved = json::parse(std::string(kSavedText).substr(3));
    struct Case {
        const char* field;    ///< as the warning names it
        const char* pointer;  ///< where it sits in the save
        json written;
        json read;
        bool lossy;  ///< the value as written is gone, so the file is kept
    };
    // A text holding a whole number is used and warned about, but nothing is lost. A number out of
    // range goes to the nearest bound: -40 coins become 0, 1e12 becomes INT_MAX and 7 stars become
    // 3. A value with no usable number, such as 12.5 or true for Coin, is read as the field's
    // default, which for a list entry is what a new record of that id would hold.
    const Case kCases[] = {
        {"Coin", "/Coin", "250", 250, false},
        {"Coin", "/Coin", 12.0, 12, false},
        {"Coin", "/Coin", -40, 0, true},
        {"Coin", "/Coin", 1e12, INT_MAX, true},
        {"Coin", "/Coin", 12.5, 0, true},
        {"Coin", "/Coin", true, 0, true},
        {"guideState", "/guideState", "soon", 1, true},
        {"openEffectSound", "/openEffectSound", nullptr, 1, true},
        {"userType", "/userType", 5, "", true},
        {"playerMusicDatas[0].musicStarLevel", "/playerMusicDatas/0/musicStarLevel", 7, 3, true},
        {"playerMusicDatas[1].musicMaxScoreNum", "/playerMusicDatas/1/musicMaxScoreNum", "-3e1", 0,
         true},
        // A locked song's new record is locked; a coin skin's is locked for coins.
        {"playerMusicDatas[2].musicStarLevel", "/playerMusicDatas/2/musicStarLevel", "x", -1, true},
        {"playerActorDatas[2].state", "/playerActorDatas/2/state", json::object(), 2, true},
        {"playerActorDatas[5].play_progress", "/playerActorDatas/5/play_progress", "2", 2, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.field) + " written as " + c.written.dump());
        Restart();
        LoadCatalogues();
        for (const auto& name : FilesInDir())
            std::filesystem::remove(dir / name);
        logs.clear();
        json doc = saved;
        doc[json::json_pointer(c.pointer)] = c.written;
        // The dump sorts its keys by name and has no byte-order mark, so these cases also show
        // that reading does not depend on the order of the fields.
        const std::string bytes = doc.dump();
        WriteSave(bytes);

        Player()->LoadSaveFile();
        EXPECT_FALSE(Player()->IsNewUser());
        // A whole number written with a fraction is just that number.
        const bool warns = c.written.dump() != "12.0";
        EXPECT_EQ(Logged(std::string("save field ") + c.field + ":"), warns);
        // This is the first write after the load. The copy of the file as it was read has to be
        // made before it, since the write replaces the odd value.
        const json written = SavedDocument();
        EXPECT_EQ(written[json::json_pointer(c.pointer)], c.read);
        EXPECT_EQ(written["winCount"], 17) << "the other fields stay";

        std::vector<std::string> copies;
        for (const auto& name : FilesInDir())
            if (name.rfind("VantleGame.json.as-read-", 0) == 0)
                copies.push_back(name);
        // A copy is kept only where the written value is gone. The text "250" gives a warning but
        // no copy, because the number 250 still says the same.
        ASSERT_EQ(copies.size(), c.lossy ? 1u : 0u);
        if (c.lossy) {
            EXPECT_EQ(ReadFile(dir / copies[0]), bytes);
        }
        // The second write must not add another copy. The count is the copies plus the save
        // itself.
        ASSERT_TRUE(Player()->SaveData());
        EXPECT_EQ(FilesInDir().size(), copies.size() + 1) << "kept once, before the first write";
    }
}

TEST_F(PlayerDataMgrTest, MissingMisspeltOrRepeatedKeysAreNamedAndTheFileKept) {
    struct Case {
        const char* what;
        const char* find;  ///< every occurrence in the saved text is replaced
        const char* replace;
        const char* warning;
        const char* pointer;  ///< a field of the save written afterwards
        json read;
    };
    // A misspelt key is pointed out in the warning but its value is not taken over, so the coins
    // read as 0. Where a key is repeated the first one wins: the empty second song list does not
    // wipe the four records, and the score stays 80.
    const Case kCases[] = {
        {"coins misspelt", R"("Coin":1234)", R"("coin":1234)",
         R"(save field Coin: missing (the save has "coin", which is not this key); read as 0)",
         "/Coin", 0},
        {"coins missing", R"("Coin":1234,)", "", "save field Coin: missing; read as 0", "/Coin", 0},
        {"a text missing", R"("lastLoginDay":"07-03-2024",)", "",
         R"(save field lastLoginDay: missing; read as "")", "/lastLoginDay", ""},
        {"a song field missing from every record", R"(,"passed":)", R"(,"x":)",
         "save field playerMusicDatas[0].passed: missing; read as 0 (missing from 4 records in "
         "all)",
         "/playerMusicDatas/0/passed", 0},
        {"a list written twice", R"(,"totalStarNum_Meower")",
         R"(,"playerMusicDatas":[],"totalStarNum_Meower")",
         "save field playerMusicDatas: written more than once; the first is read, the others "
         "left out",
         "/playerMusicDatas/3/musicMaxScoreNum", 99},
        {"a record's field written twice", R"("musicMaxScoreNum":80,)",
         R"("musicMaxScoreNum":80,"musicMaxScoreNum":0,)",
         "save field playerMusicDatas[1].musicMaxScoreNum: written more than once",
         "/playerMusicDatas/1/musicMaxScoreNum", 80},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Restart();
        LoadCatalogues();
        for (const auto& name : FilesInDir())
            std::filesystem::remove(dir / name);
        logs.clear();
        std::string bytes = kSavedText;
        // The search goes on behind the inserted text. Some replacements contain the text they
        // replace, and searching from the same place again would never end.
        for (size_t at = bytes.find(c.find); at != std::string::npos;
             at = bytes.find(c.find, at + std::strlen(c.replace)))
            bytes.replace(at, std::strlen(c.find), c.replace);
        // Guards the table: if kSavedText changes and a search text no longer occurs, the case
        // fails here and does not test an unchanged save.
        ASSERT_NE(bytes, kSavedText);
        WriteSave(bytes);

        Player()->LoadSaveFile();
        EXPECT_FALSE(Player()->IsNewUser());
        // One line per problem, also when it occurs in several records: "passed" is taken out of
        // all four songs and reported once with the number of records.
        EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                                [](const std::string& l) {
                                    return l.find("save field") != std::string::npos;
                                }),
                  1);
        EXPECT_TRUE(Logged(c.warning));
        const json written = SavedDocument();
        EXPECT_EQ(written[json::json_pointer(c.pointer)], c.read);
        EXPECT_EQ(written["winCount"], 17) << "the other fields stay";
        const auto files = FilesInDir();
        // The two files are the save and the copy. The save's name is the shorter beginning of the
        // other, so the copy is at index 1 when the names are sorted.
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[1].rfind("VantleGame.json.as-read-", 0), 0u);
        EXPECT_EQ(ReadFile(dir / files[1]), bytes);
    }
}

TEST_F(PlayerDataMgrTest, ListElementsThatAreNotRecordsAreLeftOutAndTheFileKept) {
    LoadCatalogues();
    json doc = json::parse(std::string(kSavedText).substr(3));
    // The number goes behind two food records, so it is reported at index 2. The text goes in at
    // index 1 of the songs, which moves the saved record of 102 to index 2 in the document and
    // back to 1 once the text is left out.
    doc["playerFoodDatas"].push_back(6);
    auto& songs = doc["playerMusicDatas"];
    songs.insert(songs.begin() + 1, "x");
    WriteSave(doc.dump());
    Player()->LoadSaveFile();
    const std::string songLine = R"(save field playerMusicDatas[1]: "x" is not a record; left out)";
    const std::string foodLine = "save field playerFoodDatas[2]: 6 is not a record; left out";
    // Returns the position in the log, so that the order of two lines can be compared and not just
    // their presence.
    const auto at = [&](const std::string& line) {
        return std::find_if(logs.begin(), logs.end(), [&](const std::string& l) {
            return l.find(line) != std::string::npos;
        });
    };
    ASSERT_NE(at(songLine), logs.end());
    ASSERT_NE(at(foodLine), logs.end());
    EXPECT_LT(at(songLine), at(foodLine)) << "the lines follow the save's fields";
    EXPECT_EQ(Player()->playerFoodDatas().size(), 2u);
    ASSERT_TRUE(Player()->SaveData());
    // The save and one copy: leaving out a list element counts as a loss, even when it was not a
    // record.
    EXPECT_EQ(FilesInDir().size(), 2u);
    // The records after the one left out are read as written.
    EXPECT_EQ(SavedDocument()["playerMusicDatas"][1], songs[2]);
}

TEST_F(PlayerDataMgrTest, ChangesAreWrittenAtMostOnceASecond) {
    LoadCatalogues();
    WriteSave(kSavedText);
    Player()->LoadSaveFile();
    // Reads the balance from the file and not from the manager, so it shows what has really been
    // written.
    auto coins = [&] { return json::parse(ReadSave().substr(3))["Coin"].get<int>(); };

    EXPECT_FALSE(Player()->SaveIfChanged(10.0)) << "nothing changed since the read";
    EXPECT_EQ(ReadSave(), kSavedText);

    Player()->OnAddCoin(5);
    EXPECT_TRUE(Player()->SaveIfChanged(10.0)) << "the first change goes out at once";
    EXPECT_EQ(coins(), 1239);

    // Within the second: held back, not lost.
    Player()->OnAddCoin(5);
    EXPECT_FALSE(Player()->SaveIfChanged(10.5));
    // No setter is told about this change. It must still be found, so the decision to write cannot
    // rest on setters marking the record as changed.
    Player()->m_PlayerData.playerActorDatas[2].previewed = 1;  // screens write fields directly
    EXPECT_FALSE(Player()->SaveIfChanged(10.99));
    EXPECT_EQ(coins(), 1239);
    // The second is counted from the write at 10.0 and its end is included. Both held-back changes
    // go out together: 1239 + 5 = 1244 and the preview flag.
    EXPECT_TRUE(Player()->SaveIfChanged(11.0));
    EXPECT_EQ(coins(), 1244);
    EXPECT_EQ(json::parse(ReadSave().substr(3))["playerActorDatas"][2]["previewed"], 1);

    // Plenty of time has passed, but the record equals the file, so there is nothing to write.
    EXPECT_FALSE(Player()->SaveIfChanged(30.0));
    Player()->OnChangeEffectSoundSwitch();
    EXPECT_TRUE(Player()->SaveIfChanged(30.0));
    // The writes at 10.0, 11.0 and 30.0. Calls that returned false are not counted.
    EXPECT_EQ(Player()->SaveCount(), 3);

    // A failed write is tried again a second later, and logged once.
    Player()->OnAddCoin(1);
    {
        FileSizeLimit full(16);
        EXPECT_FALSE(Player()->SaveIfChanged(40.0));
        EXPECT_FALSE(Player()->SaveIfChanged(41.0));
    }
    // Both attempts, at 40.0 and 41.0, failed in the same way, but a full disk should not fill the
    // log with a line per second.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.find("文件写入失败") == 0; }),
              1);
    // A failed attempt starts the wait anew, so half a second after the one at 41.0 is too early
    // and 42.0 is the next chance. The change is still pending and brings the file to 1245.
    EXPECT_FALSE(Player()->SaveIfChanged(41.5));
    EXPECT_TRUE(Player()->SaveIfChanged(42.0));
    EXPECT_EQ(coins(), 1245);

    // A new world on another folder, before its start-up loaded: the old
    // record is not written there.
    const std::filesystem::path other = dir / "other";
    std::filesystem::create_directory(other);
    // The save path now leads to a folder that this record was not loaded from. Writing there
    // could overwrite another player's save, so the pending coin stays in memory.
    engine::Application::SetPersistentDataPath(other.string());
    Player()->OnAddCoin(1);
    EXPECT_FALSE(Player()->SaveIfChanged(50.0));
    EXPECT_TRUE(std::filesystem::is_empty(other));
}

TEST_F(PlayerDataMgrTest, ABusyFrameHoldsTheWriteBackForAtMostAWhile) {
    LoadCatalogues();
    WriteSave(kSavedText);
    Player()->LoadSaveFile();
    auto coins = [&] { return json::parse(ReadSave().substr(3))["Coin"].get<int>(); };

    // Written by the first frame with room...
    Player()->OnAddCoin(5);
    // The second argument says whether the frame has room for a write. Without room the change
    // waits, although no write has happened yet that would impose the one-second limit.
    EXPECT_FALSE(Player()->SaveIfChanged(10.0, false));
    EXPECT_FALSE(Player()->SaveIfChanged(10.5, false));
    EXPECT_EQ(ReadSave(), kSavedText);
    EXPECT_TRUE(Player()->SaveIfChanged(10.6, true));
    EXPECT_EQ(coins(), 1239);

    // ...or by a busy one once it has waited long enough.
    Player()->OnAddCoin(5);
    EXPECT_FALSE(Player()->SaveIfChanged(20.0, false));
    // Just short of the longest wait a busy frame still holds back. At exactly kRoomWait the write
    // goes ahead, so a game that is busy all the time still gets saved.
    EXPECT_FALSE(Player()->SaveIfChanged(20.0 + PlayerDataMgr::kRoomWait - 0.01, false));
    EXPECT_TRUE(Player()->SaveIfChanged(20.0 + PlayerDataMgr::kRoomWait, false));
    EXPECT_EQ(coins(), 1244);

    // The wait starts with the change, not with an earlier busy frame.
    EXPECT_FALSE(Player()->SaveIfChanged(30.0, false));
    Player()->OnAddCoin(1);
    // The busy call at 30.0 had nothing to write and started no wait. The coin is first noticed in
    // this call, so the wait begins here; counted from 30.0 it would be over and the write would
    // happen.
    EXPECT_FALSE(Player()->SaveIfChanged(30.0 + PlayerDataMgr::kRoomWait, false));
    EXPECT_EQ(coins(), 1244);
}

TEST_F(PlayerDataMgrTest, AWriteInStepsReplacesTheSaveOnlyAtItsSecondStep) {
    LoadCatalogues();
    WriteSave(kSavedText);
    Player()->LoadSaveFile();
    auto coins = [&] { return json::parse(ReadSave().substr(3))["Coin"].get<int>(); };
    const std::vector<std::string> saveOnly{"VantleGame.json"};

    Player()->OnAddCoin(5);
    // The third argument splits the write in two. The first step puts the new content in a file
    // beside the save and returns false, since the save itself has not changed.
    EXPECT_FALSE(Player()->SaveIfChanged(10.0, true, true));
    EXPECT_EQ(ReadSave(), kSavedText);
    EXPECT_EQ(FilesInDir().size(), 2u) << "the new file waits beside the save";
    EXPECT_FALSE(Player()->SaveIfChanged(10.02, false, true)) << "a busy frame waits";
    // A change between the steps goes out with the next write, not this one.
    Player()->OnAddCoin(1);
    // The second step replaces the save with what the first one wrote: 1234 + 5 = 1239. The coin
    // added between them is missing from it and counts as a new change.
    EXPECT_TRUE(Player()->SaveIfChanged(10.03, true, true));
    EXPECT_EQ(coins(), 1239);
    EXPECT_EQ(FilesInDir(), saveOnly);
    // One second after the replacement at 10.03 the next write may begin. This call is its first
    // step, so true comes with the call after it.
    EXPECT_FALSE(Player()->SaveIfChanged(11.03, true, true));
    EXPECT_TRUE(Player()->SaveIfChanged(11.05, true, true));
    EXPECT_EQ(coins(), 1240);
    // Two replacements took four successful steps, so the count follows finished writes and not
    // steps.
    EXPECT_EQ(Player()->SaveCount(), 2);

    // A write at once (focus loss, quit) replaces a half-done one with the latest record.
    Player()->OnAddCoin(2);
    EXPECT_FALSE(Player()->SaveIfChanged(20.0, true, true));
    Player()->OnAddCoin(3);
    // The half-done file holds 1242. SaveData writes the record as it is now, 1240 + 2 + 3 = 1245,
    // and leaves no waiting file behind.
    ASSERT_TRUE(Player()->SaveData());
    EXPECT_EQ(coins(), 1245);
    EXPECT_EQ(FilesInDir(), saveOnly);
    // Had the earlier write stayed open, this call would finish it and put 1242 back over the
    // newer save.
    EXPECT_FALSE(Player()->SaveIfChanged(20.1, true, true));
    EXPECT_EQ(coins(), 1245);
}

}  // namespace
}  // namespace DemoLogic::testing
