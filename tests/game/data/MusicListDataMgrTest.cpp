/*
 * Feeds JSON song lists to the MusicListDataMgr singleton and checks which entries it keeps, what
 * it logs, and what its lookups and counts answer afterwards. Tests of parsing need just
 * Songs()->OnInit. Tests of new songs, stars or the free song also need a player record, so they
 * load the catalogue first and then call Player()->OnInit(""), which builds one record per song by
 * the lock state found there. The manager outlives a single list, so Restart() comes between cases
 * that must not share state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Tools.h"
#include "game/data/DataFixture.h"

namespace DemoLogic::testing {
namespace {

class MusicListDataMgrTest : public DataFixture {
  protected:
    static MusicListDataMgr* Songs() { return MusicListDataMgr::Instance(); }

    // Ids come back in catalogue order, so one comparison checks both which entries were kept and
    // that they were not reordered.
    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (const auto& s : Songs()->AllMusicDatas())
            ids.push_back(s.id);
        return ids;
    }
};

TEST_F(MusicListDataMgrTest, ReadsTheListInOrderWithTheRecordRules) {
    // Four elements give three songs: the bare string is dropped, the unknown key "extra" is
    // ignored, and song 1 stays although its name is a number and its unlock_state a text.
    Songs()->OnInit(
        R"([{"id":3,"name":"C","unlock_state":1,"type":1,"bpm":95.5,"extra":true},)"
        R"({"id":1,"name":7,"unlock_state":"x","bpm":60},"not a song",{"id":2,"bpm":120}])");
    ASSERT_EQ(Ids(), (std::vector<int32_t>{3, 1, 2}));
    const MusicData& first = Songs()->AllMusicDatas()[0];
    EXPECT_EQ(first.name, "C");
    EXPECT_EQ(first.unlock_state, 1);
    EXPECT_EQ(first.type, 1);
    EXPECT_FLOAT_EQ(first.bpm, 95.5f);
    // Wrong types read as missing.
    EXPECT_EQ(Songs()->AllMusicDatas()[1].name, "");
    EXPECT_EQ(Songs()->AllMusicDatas()[1].unlock_state, 0);
}

TEST_F(MusicListDataMgrTest, UnusableListKeepsTheCatalogue) {
    Songs()->OnInit(kSongList);
    // The texts are an empty string, an object instead of an array, an array cut off mid-way and a
    // bare number. After each of them the four songs loaded before must still be there.
    for (const char* text : {"", "{\"id\":1}", "[{\"id\":1,", "42"}) {
        SCOPED_TRACE(text);
        console.clear();
        Songs()->OnInit(text);
        EXPECT_EQ(Ids(), (std::vector<int32_t>{101, 102, 201, 202}));
        EXPECT_TRUE(Printed("音乐列表获得失败"));
    }
    // Entries before the fault are not reported: the list as a whole was refused.
    logs.clear();
    // Ids of 0 and tempos of 0 would each be reported in a complete list. Here the text breaks off
    // in the third entry, so no "left out" line may appear.
    Songs()->OnInit(R"([{"id":0,"bpm":120},{"id":1,"bpm":0},{"id":)");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{101, 102, 201, 202}));
    for (const auto& line : logs)
        EXPECT_EQ(line.find("left out"), std::string::npos) << line;
}

// A name of megabytes was laid out on every frame of the song list and copied
// into the save; past the bound it is cut, never inside a character.
TEST_F(MusicListDataMgrTest, OverlongNamesAreCutWithOneWarning) {
    // With 255 letters before it this character would fill bytes 256 and 257, so the cut falls
    // back to 255. After 254 letters it ends exactly at 256 and is kept whole.
    const std::string e = "\xC3\xA9";  // two bytes
    const struct {
        std::string name, kept;
    } kCases[] = {
        {std::string(256, 'a'), std::string(256, 'a')},
        {std::string(257, 'a'), std::string(256, 'a')},
        {std::string(255, 'a') + e, std::string(255, 'a')},
        {std::string(254, 'a') + e + "z", std::string(254, 'a') + e},
        {std::string(3 << 20, 'm'), std::string(256, 'm')},
    };
    // Ids are the index plus one, because an id of 0 would be left out. The first name over the
    // bound is at index 1, hence "song 2" in the warning.
    std::string list = "[";
    for (size_t i = 0; i < std::size(kCases); ++i)
        list += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) +
                R"(,"bpm":120,"name":")" + kCases[i].name + "\"}";
    Songs()->OnInit(list + "]");
    ASSERT_EQ(Songs()->AllMusicDatas().size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Songs()->AllMusicDatas()[i].name, kCases[i].kept);
    }
    // Four of the five names are too long, yet they share one line that carries the count.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(
                  "4 song names longer than 256 bytes were cut to that length (the first: song 2)"),
              std::string::npos)
        << logs[0];
}

TEST_F(MusicListDataMgrTest, SongWithoutAUsableTempoIsLeftOut) {
    // Songs 2 to 6 fail in turn by a missing, zero, negative, too large and textual tempo, which
    // makes the five log lines counted below. A fraction such as 0.5 is still a usable tempo.
    Songs()->OnInit(R"([{"id":1,"bpm":120},{"id":2},{"id":3,"bpm":0},{"id":4,"bpm":-60},)"
                    R"({"id":5,"bpm":1e300},{"id":6,"bpm":"120"},{"id":7,"bpm":0.5}])");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 7}));
    int lines = 0;
    for (const auto& l : logs)
        lines += l.find("\"bpm\"") != std::string::npos;
    EXPECT_EQ(lines, 5);
}

TEST_F(MusicListDataMgrTest, EntryWithoutAUsableIdIsLeftOutAndTheRestStay) {
    // Eight entries fail on the id: missing, 0, -4, 2.5, "3", null, 4294967297 and the second 1.
    // The large one is 2^32 + 1, which would turn into 1 if it were narrowed to 32 bits. 6.0
    // counts as the whole number 6.
    Songs()->OnInit(R"([{"id":1,"bpm":120},{"bpm":120},{"id":0,"bpm":120},{"id":-4,"bpm":120},)"
                    R"({"id":2.5,"bpm":120},{"id":"3","bpm":120},{"id":null,"bpm":120},)"
                    R"({"id":4294967297,"bpm":120},{"id":1,"name":"again","bpm":120},)"
                    R"({"id":5,"bpm":0},{"id":5,"bpm":90},{"id":6.0,"bpm":120}])");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 5, 6}))
        << "a song left out for its tempo does not take its id";
    int idLines = 0;
    for (const auto& l : logs)
        idLines += l.find("\"id\"") != std::string::npos;
    EXPECT_EQ(idLines, 8);
    EXPECT_TRUE(Logged("its \"id\" 1 repeats an earlier song's"));
}

TEST_F(MusicListDataMgrTest, LookupAnswersTheFirstOrLogs) {
    // The second entry repeats id 9 and is refused at load, so the lookup finds "first". An
    // unknown id gives null and a console line.
    Songs()->OnInit(R"([{"id":9,"name":"first","bpm":100},{"id":9,"name":"second","bpm":100}])");
    ASSERT_NE(Songs()->GetMusicDataById(9), nullptr);
    EXPECT_EQ(Songs()->GetMusicDataById(9)->name, "first");
    EXPECT_EQ(Songs()->GetMusicDataById(8), nullptr);
    EXPECT_TRUE(Printed("host debug:当前id:8不存在。"));
}

TEST_F(MusicListDataMgrTest, NewSongsAndStarsPerCategory) {
    // Songs 101 and 202 start unlocked, 102 and 201 locked at -1. After listening to 101 and 201,
    // songs 102 and 202 are still new, one in each category, and the extra empty record raises the
    // overall count to 3.
    LoadCatalogues();
    Player()->OnInit("");
    Player()->OnSetMusicListenedById(101);
    Player()->OnSetMusicListenedById(201);
    Player()->GetPlayMusicDataById(101)->musicStarLevel = 3;
    Player()->GetPlayMusicDataById(202)->musicStarLevel = 2;
    // A record of a song the catalogue does not hold still counts overall.
    Player()->MusicDataList().push_back({});

    EXPECT_EQ(Songs()->GetNewSongNum(), 3);
    EXPECT_EQ(Songs()->GetTypeNewSongNum(GlobalEnum::MusicType::Meower), 1);
    EXPECT_EQ(Songs()->GetTypeNewSongNum(GlobalEnum::MusicType::KPop), 1);
    EXPECT_EQ(Songs()->GetTypeStarNum(GlobalEnum::MusicType::Meower), 3);  // 102 is locked (-1)
    EXPECT_EQ(Songs()->GetTypeStarNum(GlobalEnum::MusicType::KPop), 2);
}

TEST_F(MusicListDataMgrTest, EmptyCategoryAnswersZero) {
    LoadCatalogues(R"([{"id":1,"type":0,"bpm":100}])");
    Player()->OnInit("");
    EXPECT_EQ(Songs()->GetTypeNewSongNum(GlobalEnum::MusicType::KPop), 0);
    EXPECT_TRUE(Printed("没有找到类型为KPop的音乐数据。"));
    // Cleared so that the check below speaks for GetTypeStarNum alone: it answers 0 without the
    // message that GetTypeNewSongNum prints.
    console.clear();
    EXPECT_EQ(Songs()->GetTypeStarNum(GlobalEnum::MusicType::KPop), 0);
    EXPECT_TRUE(console.empty());
}

TEST_F(MusicListDataMgrTest, FreeSongIsTheFirstLockedKPopSong) {
    // Song 1 is KPop but unlocked and song 2 is locked but of the other type, so 3 is the first
    // match.
    LoadCatalogues(
        R"([{"id":1,"type":1,"unlock_state":0,"bpm":100},{"id":2,"type":0,"unlock_state":1,"bpm":100},)"
        R"({"id":3,"type":1,"unlock_state":1,"bpm":100},{"id":4,"type":1,"unlock_state":1,"bpm":100}])");
    Player()->OnInit("");
    ASSERT_NE(Songs()->GetFreeData(), nullptr);
    EXPECT_EQ(Songs()->GetFreeData()->id, 3);
    // A star level of 0 marks the song as unlocked. The catalogue still says unlock_state 1, so
    // the answer moving on to 4 shows that the player's record decides.
    Player()->GetPlayMusicDataById(3)->musicStarLevel = 0;
    EXPECT_EQ(Songs()->GetFreeData()->id, 4);
}

TEST_F(MusicListDataMgrTest, FreeSongWithAllKPopUnlockedIsNeverTheLast) {
    for (
        const char* list :
        {R"([{"id":1,"type":1,"bpm":100},{"id":2,"type":0,"bpm":100},{"id":3,"type":1,"bpm":100}])",
         R"([{"id":1,"type":1,"bpm":100}])"}) {
        SCOPED_TRACE(list);
        Restart();
        LoadCatalogues(list);
        Player()->OnInit("");
        const auto count = Songs()->AllMusicDatas().size();
        std::set<int32_t> drawn;
        // The fixed seed makes the 200 draws repeatable, and they are enough for both possible
        // songs to turn up.
        Tools::Seed(7);
        for (int i = 0; i < 200; ++i)
            drawn.insert(Songs()->GetFreeData()->id);
        // With three songs the draw covers 1 and 2, so it is not limited to KPop and leaves out
        // the last entry. With a single song that one has to be the answer.
        const std::set<int32_t> expected =
            count == 1 ? std::set<int32_t>{1} : std::set<int32_t>{1, 2};
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(MusicListDataMgrTest, EmptyCatalogueAnswersNothing) {
    // No catalogue is loaded here, so the player record holds no songs either.
    Player()->OnInit("");
    EXPECT_EQ(Songs()->GetFreeData(), nullptr);
    EXPECT_EQ(Songs()->GetNewSongNum(), 0);
    EXPECT_EQ(Songs()->GetTypeStarNum(GlobalEnum::MusicType::Meower), 0);
}

}  // namespace
}  // namespace DemoLogic::testing
