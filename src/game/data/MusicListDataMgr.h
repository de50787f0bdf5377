#pragma once
// The song catalogue: every song the game offers, in the order the song list
// delivered them, and the questions the screens ask about them.

#include <string>
#include <unordered_map>
#include <vector>

#include "core/GlobalEnum.h"
#include "core/SingletonData.h"
#include "data/MusicData.h"

namespace DemoLogic {

class MusicListDataMgr : public SingletonData<MusicListDataMgr> {
  public:
    /// Replaces the catalogue by the parsed song list. Empty or malformed text
    /// keeps the catalogue as it was; songs without a usable "bpm" are left out.
    void OnInit(const std::string& content);

    const std::vector<MusicData>& AllMusicDatas() const { return m_AllMusicDatas; }
    int32_t CurListenedMusicID() const { return m_CurListenedMusicID; }
    void OnSetCurListenedMusicID(int32_t id) { m_CurListenedMusicID = id; }

    /// The song with that id; null (with a log line) when there is none.
    const MusicData* GetMusicDataById(int32_t id) const;
    /// The same without the log line, for callers to whom a missing song is news
    /// of no interest. Constant time.
    const MusicData* FindMusicDataById(int32_t id) const;
    /// The player's song records not yet listened to, all categories.
    int32_t GetNewSongNum() const;
    /// The same, for the catalogue songs of one category.
    int32_t GetTypeNewSongNum(GlobalEnum::MusicType type) const;
    /// Unheard catalogue songs of both categories: the sum of the song list's
    /// two tab counters, without their log line for an empty category.
    int32_t GetListNewSongNum() const;
    /// The best stars over the category's songs; locked songs add nothing.
    int32_t GetTypeStarNum(GlobalEnum::MusicType type) const;
    /// The song the main screen offers for free: the first locked KPop song,
    /// else a random song other than the last. Null while the catalogue is empty.
    const MusicData* GetFreeData() const;

  private:
    std::vector<MusicData> m_AllMusicDatas;
    std::unordered_map<int32_t, size_t> m_IndexById;  ///< ids are unique in the catalogue
    int32_t m_CurListenedMusicID = 0;
};

}  // namespace DemoLogic
