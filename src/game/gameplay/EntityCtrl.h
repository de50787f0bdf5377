#pragma once
// The note spawner: builds the run's track (the chart, then the closing coin
// rain and end marker), keeps a sliding window of notes on the field, and
// freezes, thaws, rewinds, re-skins and clears them. Sits at the world origin;
// every note is its child while on the track.

#include <memory>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/Connection.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "gameplay/FoodSkinObjData.h"
#include "gameplay/MusicBar.h"

namespace engine {
class Template;
}

namespace DemoLogic {

class EntityCtrl : public engine::Component {
  public:
    /// Milliseconds between the closing coin pairs.
    int CoinDistance = 400;
    /// The run's track: a copy of the chart followed by the closing records.
    std::vector<MusicBar> CurBars;

    // Note templates (resource paths in the scene), pooled when the component is created.
    std::shared_ptr<engine::Template> m_BreveEntityObj;
    std::shared_ptr<engine::Template> m_LongNoteEntityObj;
    /// Its root must be named "LongNotePartEntity", the pool the long food asks.
    std::shared_ptr<engine::Template> m_LongNotePartEntityObj;
    std::shared_ptr<engine::Template> m_StressNoteEntityObj;
    std::shared_ptr<engine::Template> m_StarEntityObj;
    std::shared_ptr<engine::Template> m_CoinEntityObj;
    std::shared_ptr<engine::Template> m_EndEntityObj;
    std::shared_ptr<engine::Template> m_StartCoinEntityObj;

    /// The food skin in use; set by GameDataMgr::SetCurFoodSkinSpirte.
    std::shared_ptr<FoodSkinObjData> CurFoodSkinObjData;

    /// The spawner's own records.
    static constexpr int32_t kStartCoinId = 99999;
    static constexpr int32_t kEndId = 100000;
    static constexpr int32_t kFirstCoinIdA = 20000;
    static constexpr int32_t kFirstCoinIdB = 30000;
    static constexpr int32_t kCoinPairs = 15;
    /// Whether `id` is one of the spawner's own records (charts must avoid them).
    static constexpr bool IsReservedId(int32_t id) {
        return id == kStartCoinId || id == kEndId ||
               (id >= kFirstCoinIdA && id < kFirstCoinIdA + kCoinPairs) ||
               (id >= kFirstCoinIdB && id < kFirstCoinIdB + kCoinPairs);
    }

    /// The food skin of the scene's spawner; null without one.
    static const FoodSkinObjData* CurFoodSkin();

    /// Builds the track from GameDataMgr's chart and places the first 16
    /// notes, then runs `action`. An empty or missing chart builds nothing (logged).
    void OnInit(engine::Action<> action);
    /// The track for a chart: its records, the coin-rain marker 1.6 s after the
    /// chart's latest time (its largest end), 15 coin pairs from 2.6 s after it,
    /// the end marker 0.2 s after them.
    std::vector<MusicBar> BuildTrack(const std::vector<MusicBar>& chart) const;
    /// The y a note due at `beginTime` (ms) must stand at now.
    float GetPosY(int beginTime) const;
    void OnCreateNoteObj(MusicBar musicBar);
    /// Places the next record of the track; a record that makes no note (an
    /// unknown kind, a dry pool) is passed over for the one after it.
    void OnCreateNote();
    /// Places, in track order, every record that would otherwise enter the
    /// field below its top edge: where notes come faster than the window of
    /// 16 moves on (a dense chart), each still falls the whole field.
    void PlaceDueNotes();
    /// The height a note is placed at at the latest: the top of the view of
    /// the play-field camera (no camera: the due height, so only late notes).
    static float SpawnTopY();

    engine::GameObject* CreateBreveEntity(const MusicBar& musicBar, engine::Vector2 pos);
    engine::GameObject* CreateLongNoteEntity(const MusicBar& musicBar, engine::Vector2 pos);
    engine::GameObject* CreateStressNoteEntity(const MusicBar& musicBar, engine::Vector2 pos);
    engine::GameObject* CreateStarEntity(const MusicBar& musicBar, engine::Vector2 pos);
    engine::GameObject* CreateCoinEntity(const MusicBar& musicBar, engine::Vector2 pos);
    engine::GameObject* CreateEndEntity(const MusicBar& musicBar);
    engine::GameObject* CreateStartCoinEntity(const MusicBar& musicBar);
    /// An object of the pool `entityName`, parented to the spawner; null when the pool is dry.
    engine::GameObject* CreateEntity(const std::string& entityName);

    void StopAllNote();
    void ResumeAllNote();
    /// Lifts every note by the distance it falls in `time` seconds, over `duration` seconds.
    void RollBack(float time, float duration);
    /// Every note back to its pool; the registry and lists emptied.
    void DestroyAllNote();
    void ChangeAllNoteSkin();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    static std::string PoolName(const std::shared_ptr<engine::Template>& tmpl);

    /// Set by OnCreateNoteObj when the record became a note.
    bool m_Placed = false;
    /// SpawnTopY for the screen size it was found for.
    float m_SpawnTop = -3.0f;
    std::pair<int, int> m_TopForScreen{-1, -1};
    /// Game events subscribed while enabled.
    engine::ConnectionList m_Events;
};

}  // namespace DemoLogic
