#pragma once
// The player's lasting progress: one PlayerData record, built for a new player
// or read from the save file at start-up, changed in memory by the screens and
// written back after the present of a frame that changed it (at most once a second),
// and when the app loses focus or quits.

#include <optional>
#include <string>
#include <vector>

#include "core/SingletonData.h"
#include "engine/AtomicFile.h"
#include "data/PlayerData.h"

namespace DemoLogic {

class PlayerDataMgr : public SingletonData<PlayerDataMgr> {
  public:
    /// The persistent data folder + "/VantleGame.json".
    static std::string SaveFilePath();

    /// The start-up step: reads the save file and hands its content to OnInit.
    /// A file that exists but cannot be used (unreadable, not JSON, lists
    /// missing) is moved aside to "<name>.broken-<time>" with a log line, and the
    /// player starts as new; a file of zero length counts as no save.
    void LoadSaveFile();

    /// Builds the record from the save file's text (byte-order mark optional),
    /// or for a new player when `content` is empty. Needs both catalogues loaded.
    void OnInit(const std::string& content);

    /// Writes the record to SaveFilePath() atomically; does nothing while no
    /// record exists. False (with a log line) when the write failed, in which
    /// case the previous file is untouched. A save read with mends that lost a
    /// value is first copied to "<name>.as-read-<time>", byte for byte.
    bool SaveData();

    /// Shortest time between two writes of SaveIfChanged, in its clock's seconds.
    static constexpr double kSaveInterval = 1.0;
    /// Longest a change waits for a frame with time to spare, in seconds of SaveIfChanged's clock.
    static constexpr double kRoomWait = 1.0;
    /// The end of a frame: writes the record if it differs from the one last
    /// written (or read), at most once per kSaveInterval of `now`, a monotonic
    /// clock in seconds; a change within the interval is written by the first
    /// call after it. A frame without `frameHasRoom` for the write holds it
    /// back for a later one, for at most kRoomWait. `inSteps`: the file is
    /// written and flushed in one call and put in place in the next (each a
    /// flush to disk), so a frame takes half the time. True when the save on
    /// disk was replaced.
    bool SaveIfChanged(double now, bool frameHasRoom = true, bool inSteps = false);
    /// Why the last write failed; empty after a successful one.
    const std::string& LastSaveError() const { return m_LastSaveError; }
    /// Writes that succeeded in this launch.
    int SaveCount() const { return m_SaveCount; }

    /// The record; screens read and change its fields directly. Meaningful
    /// once HasRecord().
    PlayerData m_PlayerData;
    bool HasRecord() const { return m_HasRecord; }

    // Views of the record (the lists are the live ones).
    int32_t CurPlayMusicId() const;
    /// The current song, or null when the catalogue had none.
    const MusicData* CurMusicData() const;
    std::vector<PlayerMusicData>& MusicDataList() { return m_PlayerData.playerMusicDatas; }
    std::vector<PlayerActorData>& playerActorDatas() { return m_PlayerData.playerActorDatas; }
    std::vector<PlayerFoodData>& playerFoodDatas() { return m_PlayerData.playerFoodDatas; }
    int32_t Coin() const { return m_PlayerData.Coin; }
    int32_t CurUsingActorSkinId_Lf() const { return m_PlayerData.curUsingActorSkinId_Lf; }
    int32_t CurUsingActorSkinId_Rt() const { return m_PlayerData.curUsingActorSkinId_Rt; }
    int32_t CurUsingFoodSkinId() const { return m_PlayerData.curUsingFoodSkinId; }
    int32_t OpenEffectSound() const { return m_PlayerData.openEffectSound; }
    int32_t GetSignReward() const { return m_PlayerData.getSignReward; }
    int32_t TotalStarNum_Meower() const { return m_PlayerData.totalStarNum_Meower; }
    int32_t TotalStarNum_KPop() const { return m_PlayerData.totalStarNum_KPop; }
    int32_t SignDay() const { return m_PlayerData.signDay; }
    const std::string& LastLoginDay() const { return m_PlayerData.lastLoginDay; }
    int32_t GuideState() const { return m_PlayerData.guideState; }
    int32_t WinCount() const { return m_PlayerData.winCount; }
    int32_t HasRecommend() const { return m_PlayerData.hasRecommend; }
    int32_t HasRated() const { return m_PlayerData.hasRated; }
    bool IsNewUser() const { return m_IsNewUser; }
    const std::string& UserType() const { return m_PlayerData.userType; }
    int32_t NumberOfSettlements() const { return m_PlayerData.numberOfSettlements; }

    /// Coins have no lower bound (callers compare with the price first); the
    /// sum stops at the 32-bit limits. Sends "gold_num", raises OnUpdataCoin.
    void OnAddCoin(int32_t num);
    void OnReduceCoin(int32_t num);

    void SetCurMusicData(const MusicData& musicData);
    /// The record of the current song, or null.
    PlayerMusicData* GetCurPlayMusicData();
    /// The first song record with that id, or null.
    PlayerMusicData* GetPlayMusicDataById(int32_t id);
    /// A finished run: keeps the best stars and score, raises OnUpdataMusicItem,
    /// recomputes the star totals and sends "star_num".
    void UpdataCurPlayMusicData(int32_t score, int32_t starNum);
    void SetPlayerMusicDataMusicStarLevelByID(int32_t id, int32_t starLevel);
    void OnSetMusicListenedById(int32_t id);

    void UpdataCurUsingActorSkinId(int32_t id, bool isleft);
    /// Raises OnChangeFoodSkin.
    void UpdataCurUsingFoodSkinId(int32_t id);
    PlayerActorData* GetPlayerActorDataByID(int32_t id);
    PlayerFoodData* GetPlayerFoodDataByID(int32_t id);
    void SetPlayerActorDataStateByID(int32_t id, int32_t state);
    void SetPlayerFoodDataStateByID(int32_t id, int32_t state);
    void PreviewPlayerActorData(int32_t id);
    void PreviewPlayerFoodData(int32_t id);
    int32_t GetNewActorSkinNum() const;
    int32_t GetNewFoodSkinNum() const;
    /// Appends a new record for the store entry unless one with its id exists.
    void OnAddActorDatas(const ActorData& data);
    void OnAddFoodDatas(const FoodData& data);

    void OnAddSignDay();
    void OnChangeLastLoginDay(const std::string& str) { m_PlayerData.lastLoginDay = str; }
    void OnChangeGetSignReward(int32_t state) { m_PlayerData.getSignReward = state; }
    void OnChangeGuideState(int32_t state) { m_PlayerData.guideState = state; }
    void OnChangeUserType(const std::string& _type) { m_PlayerData.userType = _type; }
    void OnHasRecommend() { m_PlayerData.hasRecommend = 1; }
    void OnHasRated() { m_PlayerData.hasRated = 1; }
    void OnAddWinCount();
    void OnChangeNumberOfSettlements();
    /// Flips the sound-effect switch between 1 and 0 while a record exists.
    void OnChangeEffectSoundSwitch();

    static constexpr int32_t kDefaultActorSkinLf = 5001;
    static constexpr int32_t kDefaultActorSkinRt = 5002;
    static constexpr int32_t kDefaultFoodSkin = 6001;

  private:
    void InitNewPlayer();
    void InitExisting(PlayerData saved);
    void MendAgainstCatalogues();
    /// Writes the record, or with `stageOnly` only its first step.
    bool WriteRecord(bool stageOnly);
    bool CommitStaged();
    bool SaveFailed(const std::string& why);
    void Written(const PlayerData& record);
    /// Whether a write held back by busy frames has waited kRoomWait.
    bool WaitedForRoom(double now);

    bool m_IsNewUser = true;
    bool m_HasRecord = false;
    bool m_KeepBrokenSave = false;  ///< an unusable save could not be moved aside
    /// The save's bytes as read, while they still have to be kept before the
    /// first write (its reading lost a value).
    std::optional<std::string> m_CopyBeforeOverwrite;
    /// The record as last written or read; a difference is a change to write.
    PlayerData m_LastWritten;
    std::optional<double> m_LastPacedWrite;
    std::optional<double> m_WaitingForRoomSince;
    /// A write of SaveIfChanged's steps whose file waits to be put in place,
    /// and the record it holds.
    engine::StagedFileWrite m_Staged;
    PlayerData m_StagedRecord;
    std::string m_RecordPath;  ///< the save file the record was read or built for
    std::string m_LastSaveError;
    int m_SaveCount = 0;
};

}  // namespace DemoLogic
