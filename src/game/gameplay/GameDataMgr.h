#pragma once
// The state of the run being played (song, chart, live notes, score, stars,
// hearts), the movement tuning, and the remote configuration in force.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/SingletonData.h"
#include "data/MusicData.h"
#include "data/RemoteConfig.h"
#include "engine/Action.h"
#include "engine/Object.h"
#include "gameplay/MusicBar.h"

namespace DemoLogic {

class BaseEntity;
class LongNoteEntity;
class EndEntity;
class StartCoinEntity;

class GameDataMgr : public SingletonData<GameDataMgr> {
  public:
    /// The number of records the spawner places at the start of a run.
    static constexpr int32_t InitialNoteNum = 16;

    /// Starts a run: score 0 (raises OnChangeScoreNum(0)), stars 0, cursor -1;
    /// hearts refilled to default_life only when none are left.
    void Init();

    /// Loads a chart text. Empty, malformed or non-array text leaves the chart
    /// null with the red line "关卡乐谱获取失败". Records whose id repeats an
    /// earlier record's or is one of the spawner's own are left out (logged).
    void SetCurMusicBarList(const std::string& content);
    /// The chart as loaded; null when none is.
    const std::vector<MusicBar>* CurPlayMusicBars() const {
        return m_CurPlayMusicBars ? &*m_CurPlayMusicBars : nullptr;
    }

    /// Asks the content loading for the song's chart and audio; it loads the
    /// chart, makes `musicData` the run's song, hands the audio to the music
    /// player and then runs `finishAction`. `failAction` runs instead when the
    /// chart or the audio cannot be had.
    void LoadingMusicData(const MusicData& musicData, engine::Action<> finishAction,
                          engine::Action<> failAction = nullptr);

    void OnChangeCurPlayMusicData(const MusicData& data) { m_CurPlayMusicData = data; }
    /// The song of the run; an empty record (id 0, bpm 0) before one is chosen.
    const MusicData& CurPlayMusicData() const {
        static const MusicData kNone;
        return m_CurPlayMusicData ? *m_CurPlayMusicData : kNone;
    }
    bool HasCurPlayMusicData() const { return m_CurPlayMusicData.has_value(); }
    /// Fall speed of every note in world units per second: (60 / bpm) x offsetSpeed.
    /// 0 while no song with a usable tempo is set.
    float EntityMoveSpeed() const;

    /// Moves the chart cursor on and raises OnCreateNoteObj with the record of
    /// `curBars` (the spawner's track) it now points at, if any. The cursor
    /// keeps counting past the end.
    void OnCreateNote(const std::vector<MusicBar>& curBars);

    /// Registers a live note under musicBar.id unless that id is taken.
    void AddToBaseNoteList(const MusicBar& musicBar, engine::Ref<BaseEntity> baseEntity);
    void RemoveBaseNoteList(const MusicBar& musicBar);

    float GameScoreNum() const { return m_GameScoreNum; }
    /// Stores the score and raises OnChangeScoreNum with it truncated toward zero.
    void SetGameScoreNum(float value);
    void AddScore(float num);

    int32_t MusicStarLevel() const { return m_MusicStarLevel; }
    void SetMusicStarLevel(int32_t value) { m_MusicStarLevel = value; }

    int32_t Heart() const { return m_Heart; }
    /// One heart less; no lower bound.
    void RemoveHeart();
    void ResetHeart();
    /// default_life + 2, whatever is left now.
    void AddTwoHeart();
    /// Hearts bought with "+2 lives" that no run has used yet: they are kept
    /// over a visit to another screen until the next run begins.
    bool HeartsBought() const { return m_HeartsBought; }
    /// A run began with the hearts there are.
    void UseBoughtHearts() { m_HeartsBought = false; }

    float ActorMoveSpeed() const { return m_ActorMoveSpeed; }
    float MaxDirectionLimit() const { return m_MaxDirectionLimit; }
    float MinDirectionLimit() const { return m_MinDirectionLimit; }
    void OnChangeActorMoveSpeed(float speed) { m_ActorMoveSpeed = speed; }
    void OnChangeActorMaxDirectionLimit(float s) { m_MaxDirectionLimit = s; }
    void OnChangeActorMinDirectionLimit(float s) { m_MinDirectionLimit = s; }
    void OnChangeOffsetSpeed(float s) { offsetSpeed = s; }

    /// Restarts left before the next native advertisement.
    int32_t ReadyNum() const { return m_ReadyNum; }
    void OnChangeReadyNum();
    void OnResetReadyNum() { m_ReadyNum = 3; }

    /// Fixes the configuration in force and the starting hearts: a player
    /// without a user type takes `json` (or the built-in default for empty or
    /// unusable text) and keeps its group; a returning player's configuration is
    /// rebuilt from the stored group and `json` is ignored.
    void OnInitRemoteConfig(const std::string& json);
    /// Loads food skin `ID` (its decimal id is the address) and, once it has
    /// arrived, makes it the spawner's skin, re-skins every note and runs
    /// `callback`. A skin that does not load falls back to skin 6001 (logged).
    void SetCurFoodSkinSpirte(int32_t ID, engine::Action<> callback = {});

    /// The configuration in force; null before OnInitRemoteConfig.
    const RemoteConfig* CurRemoteConfig() const {
        return m_RemoteConfig ? &*m_RemoteConfig : nullptr;
    }

    /// Live single, stressed and star foods and coins by record id (weak handles).
    std::map<int32_t, engine::Ref<BaseEntity>> Id2BaseEntityDictionary;
    std::vector<engine::Ref<LongNoteEntity>> LongNoteEntityList;
    engine::Ref<EndEntity> CurEndEntity;
    engine::Ref<StartCoinEntity> CurStartCoinEntity;

    int32_t UiMainPanelCurBgmId = 1002;
    std::string UiMainPanelBgmPath;
    /// The decimal id of the song playing; empty for none.
    std::string CurPlayingAudioName;
    /// Index in the spawner's track of the last record handed out.
    int32_t CurMusicBarIndex = -1;
    float offsetSpeed = 15.0f;

    /// A day of song time in milliseconds: the latest time a chart may use.
    static constexpr int32_t kMaxChartMs = 24 * 60 * 60 * 1000;

  private:
    int32_t DefaultLife() const;
    static void DropUnusableIds(std::vector<MusicBar>& bars);
    /// Drops records with a negative time, an end before the start or a time
    /// beyond a day (one warning each), then sorts the rest by start, stably.
    static void DropUnusableTimes(std::vector<MusicBar>& bars);

    std::optional<MusicData> m_CurPlayMusicData;
    float m_GameScoreNum = 0.0f;
    int32_t m_MusicStarLevel = 0;
    std::optional<std::vector<MusicBar>> m_CurPlayMusicBars;
    int32_t m_Heart = 1;
    bool m_HeartsBought = false;
    float m_ActorMoveSpeed = 10.0f;
    float m_MaxDirectionLimit = 10.0f;
    float m_MinDirectionLimit = 0.05f;
    int32_t m_ReadyNum = 3;
    std::optional<RemoteConfig> m_RemoteConfig;
};

}  // namespace DemoLogic
