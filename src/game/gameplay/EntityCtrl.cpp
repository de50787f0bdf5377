/*
 * Turns the chart of the current run into falling notes and controls them as a group. OnInit
 * clears the field, extends the chart through BuildTrack and places the first notes; after that
 * OnUpdateNote events and LateUpdate move the window on. Each step goes through
 * GameDataMgr::OnCreateNote, and OnCreateNoteObj takes a matching object from a pool and reports
 * success in m_Placed. The notes in play are tracked in GameDataMgr, in a dictionary, a list of
 * long foods and two single references, and the stop, resume, rewind and clear methods walk these.
 * Pools are created in Awake, so they must exist before the first placement.
 */
#include "gameplay/EntityCtrl.h"

#include <algorithm>

#include "assets/Template.h"
#include "core/EventManager.h"
#include "core/ObjectPoolMgr.h"
#include "data/Saturating.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/CheckStartInput.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "gameplay/LongNoteEntity.h"
#include "gameplay/NoteEntities.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "tween/Tween.h"
#include "ui/RectTransform.h"

namespace DemoLogic {
namespace {

// Accepts null, so an empty pool result passes through the Create methods without a separate
// check.
template <class T>
T* EntityOf(engine::GameObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
}

void LiftBy(engine::Transform* t, float distance, float duration) {
    engine::Tween::LocalMoveY(t, t->position().y + distance, duration);
}

}  // namespace

// The pointer is borrowed from the controller; do not keep it across a skin change. It is null
// when there is no root, no controller or no skin.
const FoodSkinObjData* EntityCtrl::CurFoodSkin() {
    const GameRoot* root = GameRoot::Instance();
    return root && root->EntityCtrl ? root->EntityCtrl->CurFoodSkinObjData.get() : nullptr;
}

// Pools are looked up by template name, so the name used in Awake and the one used for placing
// come from the same template.
std::string EntityCtrl::PoolName(const std::shared_ptr<engine::Template>& tmpl) {
    return tmpl ? tmpl->name() : std::string();
}

// Creates one pool per note kind with a fixed starting size. ObjectPoolMgr must already exist
// here. A missing template is logged and skipped, so the other kinds still work.
void EntityCtrl::Awake() {
    struct PoolDef {
        const char* field;
        const std::shared_ptr<engine::Template>& tmpl;
        int size;
    };
    const PoolDef pools[] = {
        {"m_BreveEntityObj", m_BreveEntityObj, 100},
        {"m_LongNoteEntityObj", m_LongNoteEntityObj, 50},
        {"m_LongNotePartEntityObj", m_LongNotePartEntityObj, 1000},
        {"m_StressNoteEntityObj", m_StressNoteEntityObj, 100},
        {"m_CoinEntityObj", m_CoinEntityObj, 30},
        {"m_StarEntityObj", m_StarEntityObj, 3},
        {"m_EndEntityObj", m_EndEntityObj, 1},
        {"m_StartCoinEntityObj", m_StartCoinEntityObj, 1},
    };
    ObjectPoolMgr* pool = ObjectPoolMgr::Instance();
    for (const PoolDef& p : pools) {
        if (!p.tmpl) {
            engine::LogError(std::string("EntityCtrl: note template '") + p.field +
                             "' is not set; that kind of note cannot be placed");
            continue;
        }
        pool->CreatePool(p.tmpl.get(), p.size);
    }
    // LongNoteEntity asks for its segments by a constant name, not through this template, so a
    // renamed template would leave long foods without segments. The mismatch is only logged.
    if (m_LongNotePartEntityObj && m_LongNotePartEntityObj->name() != LongNoteEntity::kPartPoolName)
        engine::LogError("EntityCtrl: the long-food segment template is named '" +
                         m_LongNotePartEntityObj->name() + "'; long foods ask the pool for '" +
                         LongNoteEntity::kPartPoolName + "'");
}

// Subscriptions last from enable to disable. OnDisable releases the whole list, so enabling again
// does not make a handler run twice for one event.
void EntityCtrl::OnEnable() {
    m_Events += EventManager::OnCreateCurMusicBar.Connect(
        engine::Action<engine::Action<>>(this, &EntityCtrl::OnInit));
    m_Events += EventManager::OnCreateNoteObj.Connect(
        engine::Action<MusicBar>(this, &EntityCtrl::OnCreateNoteObj));
    m_Events +=
        EventManager::OnUpdateNote.Connect(engine::Action<>(this, &EntityCtrl::OnCreateNote));
    m_Events +=
        EventManager::OnDestroyAllNote.Connect(engine::Action<>(this, &EntityCtrl::DestroyAllNote));
    m_Events +=
        EventManager::OnStopAllNote.Connect(engine::Action<>(this, &EntityCtrl::StopAllNote));
    m_Events +=
        EventManager::OnResumeAllNote.Connect(engine::Action<>(this, &EntityCtrl::ResumeAllNote));
}

void EntityCtrl::OnDisable() {
    m_Events.ReleaseAll();
}

// Returns the chart followed by the closing part: a coin rain record, pairs of coins and the end
// marker. With a latest time of 60000 ms the rain comes at 61600 and the first pair at 62600, with
// later pairs CoinDistance apart. An empty chart gives an empty track without any closing records.
std::vector<MusicBar> EntityCtrl::BuildTrack(const std::vector<MusicBar>& chart) const {
    std::vector<MusicBar> track = chart;
    if (chart.empty())
        return track;
    // Anchored on the latest time, so an unsorted chart or one ending in a
    // long food closes only after all its notes.
    int32_t last = chart.front().s;
    // Both start and end times count: a note at 58000 and a long food from 55000 to 61000 give
    // 61000.
    for (const MusicBar& bar : chart)
        last = std::max({last, bar.s, bar.e});
    using Kind = GlobalEnum::NoteType;
    auto record = [](int32_t id, Kind kind, int32_t at, int32_t lane) {
        MusicBar bar;
        bar.id = id;
        bar.t = static_cast<int32_t>(kind);
        bar.s = at;
        bar.e = at;
        bar.l = lane;
        return bar;
    };
    // In 64 bits and clamped: a chart's times or the coin spacing near the
    // 32-bit limit must not wrap the coin rain round to before the song.
    auto after = [last](int64_t offset) {
        // A double holds these sums exactly, so nothing is lost before the clamp to 32 bits.
        return Saturating::Truncate(static_cast<double>(last) + static_cast<double>(offset));
    };
    track.push_back(record(kStartCoinId, Kind::CoinRain, after(1600), 0));
    for (int32_t k = 0; k < kCoinPairs; ++k) {
        const int32_t at = after(2600 + int64_t{k} * CoinDistance);
        const bool inner = k % 2 == 0;
        // Each pair has one coin per cat. Even pairs use lanes -1 and -2; odd pairs alternate
        // between 1 with 3 and 2 with 4. So k = 0, 1, 2, 3 gives -1/-2, 1/3, -1/-2, 2/4.
        const int32_t laneA = inner ? -1 : (k % 4 == 1 ? 1 : 2);
        const int32_t laneB = inner ? -2 : (k % 4 == 1 ? 3 : 4);
        track.push_back(record(kFirstCoinIdA + k, Kind::Coin, at, laneA));
        track.push_back(record(kFirstCoinIdB + k, Kind::Coin, at, laneB));
    }
    // Timed from the last record added, so the marker follows the closing coins and not just the
    // song's own notes. The addition saturates, which keeps it from wrapping to an early time.
    MusicBar end = record(kEndId, Kind::End, Saturating::Add(track.back().s, 200), 0);
    end.e = Saturating::Add(track.back().e, 200);
    track.push_back(end);
    return track;
}

// Old notes are cleared before anything else, so none from an earlier run stay in the tracking
// lists. The callback runs only when a track was built and the first notes were requested; with an
// empty chart it is never called. Heights are taken from MusicTimer at this moment, so the clock
// must already hold the start time of the run.
void EntityCtrl::OnInit(engine::Action<> action) {
    DestroyAllNote();
    const std::vector<MusicBar>* chart = GameDataMgr::Instance()->CurPlayMusicBars();
    if (!chart || chart->empty()) {
        engine::LogError("EntityCtrl: the run has no chart records; no track was built");
        CurBars.clear();
        return;
    }
    CurBars = BuildTrack(*chart);
    for (int i = 0; i < GameDataMgr::InitialNoteNum; ++i)
        OnCreateNote();
    if (action)
        action();
}

// Height at which a note must be now to reach -3 exactly at its time. For a note at 5000 ms, a
// clock of 3.0 s and a speed of 4 units per second, this is (5 - 3) * 4 - 3 = 5. A note whose time
// has passed gets a height below -3. The calculation stays in double until the end, which keeps
// precision late in a song.
float EntityCtrl::GetPosY(int beginTime) const {
    const double timer = GameRoot::Instance()->MusicTimer;
    const double speed = GameDataMgr::Instance()->EntityMoveSpeed();
    return static_cast<float>((beginTime / 1000.0 - timer) * speed - 3.0);
}

void EntityCtrl::OnCreateNote() {
    // A record that makes no note will never leave play to move the window on,
    // so the next one is placed in its stead; else the end marker is never reached.
    GameDataMgr* data = GameDataMgr::Instance();
    // The flag is cleared before each attempt and set by OnCreateNoteObj when an object was
    // obtained. The loop also ends once the index leaves the track, so a run of unusable records
    // at the end cannot keep it going.
    do {
        m_Placed = false;
        data->OnCreateNote(CurBars);
    } while (!m_Placed && data->CurMusicBarIndex >= 0 &&
             static_cast<size_t>(data->CurMusicBarIndex) < CurBars.size());
}

// Without a camera the limit is -3, the height of a note at its own time, so records are then
// placed only once they are due.
float EntityCtrl::SpawnTopY() {
    const engine::Camera* camera = engine::Camera::main();
    return camera ? camera->WorldRect().yMax() : -3.0f;
}

void EntityCtrl::PlaceDueNotes() {
    GameDataMgr* data = GameDataMgr::Instance();
    // The camera is looked up again only when the window changed size.
    const std::pair<int, int> screen{engine::Screen::Width(), engine::Screen::Height()};
    // Initial placement does not use this cached height; it is needed only for the check of what
    // has come into view.
    if (screen != m_TopForScreen) {
        m_TopForScreen = screen;
        m_SpawnTop = SpawnTopY();
    }
    const float top = m_SpawnTop;
    // CurMusicBarIndex + 1 is the next record, and an index of -1 means that none has been taken
    // yet. The lower bound is tested first because a negative sum would turn into a huge value in
    // the cast. With the top at 5 and a speed of 4, records are placed up to 2 s ahead. The walk
    // stops at the first record still above the view, even if a later one is already due.
    while (data->CurMusicBarIndex >= -1 &&
           static_cast<size_t>(data->CurMusicBarIndex + 1) < CurBars.size() &&
           GetPosY(CurBars[static_cast<size_t>(data->CurMusicBarIndex + 1)].s) <= top)
        OnCreateNote();
}

void EntityCtrl::LateUpdate() {
    // Only while the clock runs: a note placed into a frozen field would fall alone.
    const GameRoot* root = GameRoot::Instance();
    if (root && root->MusicPlaying && !CurBars.empty())
        PlaceDueNotes();
}

// The height comes from the clock, not from a fixed spawn line, so a note placed late still
// appears where it should be at that moment. Closing records without a lane of their own are
// placed at x = 0 by their Create methods.
void EntityCtrl::OnCreateNoteObj(MusicBar musicBar) {
    const engine::Vector2 pos{MusicBar::LaneOf(musicBar.l).x, GetPosY(musicBar.s)};
    engine::GameObject* go = nullptr;
    using Kind = GlobalEnum::NoteType;
    switch (musicBar.Kind()) {
        case Kind::Normal:
            go = CreateBreveEntity(musicBar, pos);
            break;
        case Kind::Long:
            go = CreateLongNoteEntity(musicBar, pos);
            break;
        case Kind::Stress:
            go = CreateStressNoteEntity(musicBar, pos);
            break;
        case Kind::Star:
            go = CreateStarEntity(musicBar, pos);
            break;
        case Kind::End:
            go = CreateEndEntity(musicBar);
            break;
        case Kind::Coin:
            go = CreateCoinEntity(musicBar, pos);
            break;
        case Kind::CoinRain:
            go = CreateStartCoinEntity(musicBar);
            break;
        // No object is made here, so m_Placed stays false and OnCreateNote goes on to the next
        // record.
        default:
            engine::LogWarning("EntityCtrl: chart record " + std::to_string(musicBar.id) +
                               " has the unknown kind " + std::to_string(musicBar.t) +
                               "; passed over");
            break;
    }
    if (go)
        m_Placed = true;
}

// Returns null when the pool has nothing to give; callers pass this on, and the record then counts
// as not placed. Notes become children of this controller, so their local positions are relative
// to it.
engine::GameObject* EntityCtrl::CreateEntity(const std::string& entityName) {
    engine::GameObject* go = ObjectPoolMgr::Instance()->GetObjectFromPool(entityName);
    if (go)
        go->transform()->SetParent(transform());
    return go;
}

engine::GameObject* EntityCtrl::CreateBreveEntity(const MusicBar& musicBar, engine::Vector2 pos) {
    engine::GameObject* go = CreateEntity(PoolName(m_BreveEntityObj));
    auto* note = EntityOf<BreveEntity>(go);
    if (!note)
        return go;
    note->Init(musicBar, pos);
    if (auto* r = go->GetComponent<engine::SpriteRenderer>()) {
        r->sortingLayerName = "sort";
        // Decides which of two overlapping foods is drawn in front. Normally the higher id is on
        // top; for skins with Isback the order is reversed, so ids 10 and 11 get 989 and 988.
        r->sortingOrder =
            CurFoodSkinObjData && CurFoodSkinObjData->Isback ? 999 - musicBar.id : musicBar.id;
    }
    return go;
}

engine::GameObject* EntityCtrl::CreateLongNoteEntity(const MusicBar& musicBar,
                                                     engine::Vector2 pos) {
    const std::string name = PoolName(m_LongNoteEntityObj);
    engine::GameObject* go = CreateEntity(name);
    // One that still carries segments is still on the track.
    if (go && go->transform()->childCount() > LongNoteEntity::kFixedChildren)
        go = CreateEntity(name);
    auto* note = EntityOf<LongNoteEntity>(go);
    if (!note)
        return go;
    note->Init(musicBar, pos);
    auto& list = GameDataMgr::Instance()->LongNoteEntityList;
    const engine::Ref<LongNoteEntity> ref(note);
    // A pooled object can be used again while its old entry is still listed. A second entry would
    // make RollBack lift the same food twice and ChangeAllNoteSkin rebuild it twice.
    if (std::find(list.begin(), list.end(), ref) == list.end())
        list.push_back(ref);
    return go;
}

engine::GameObject* EntityCtrl::CreateStressNoteEntity(const MusicBar& musicBar,
                                                       engine::Vector2 pos) {
    engine::GameObject* go = CreateEntity(PoolName(m_StressNoteEntityObj));
    if (auto* note = EntityOf<BreveEntity>(go))
        note->Init(musicBar, pos);
    return go;
}

engine::GameObject* EntityCtrl::CreateStarEntity(const MusicBar& musicBar, engine::Vector2 pos) {
    engine::GameObject* go = CreateEntity(PoolName(m_StarEntityObj));
    if (auto* note = EntityOf<BreveEntity>(go)) {
        // Stars share BreveEntity with other notes, and the flag is set before Init so that it
        // already holds while Init runs.
        note->IsStar = true;
        note->Init(musicBar, pos);
    }
    return go;
}

engine::GameObject* EntityCtrl::CreateCoinEntity(const MusicBar& musicBar, engine::Vector2 pos) {
    engine::GameObject* go = CreateEntity(PoolName(m_CoinEntityObj));
    if (auto* note = EntityOf<CoinEntity>(go))
        note->Init(musicBar, pos);
    return go;
}

engine::GameObject* EntityCtrl::CreateEndEntity(const MusicBar& musicBar) {
    engine::GameObject* go = CreateEntity(PoolName(m_EndEntityObj));
    if (auto* note = EntityOf<EndEntity>(go)) {
        // Kept as a single reference because the stop, resume, rewind and clear methods reach the
        // end marker only through it. The coin rain record is handled the same way below.
        GameDataMgr::Instance()->CurEndEntity = engine::Ref<EndEntity>(note);
        note->Init(musicBar, {0, GetPosY(musicBar.s)});
    }
    return go;
}

engine::GameObject* EntityCtrl::CreateStartCoinEntity(const MusicBar& musicBar) {
    engine::GameObject* go = CreateEntity(PoolName(m_StartCoinEntityObj));
    if (auto* note = EntityOf<StartCoinEntity>(go)) {
        GameDataMgr::Instance()->CurStartCoinEntity = engine::Ref<StartCoinEntity>(note);
        note->Init(musicBar, {0, GetPosY(musicBar.s)});
    }
    return go;
}

// Freezes notes through IsIdle, which BaseEntity::Update checks before it moves anything. Running
// tweens are not touched, so the drop animation of the note that caused the stop carries on.
void EntityCtrl::StopAllNote() {
    GameDataMgr* data = GameDataMgr::Instance();
    for (auto& [id, note] : data->Id2BaseEntityDictionary)
        if (note)
            note->IsIdle = true;
    for (const auto& longNote : data->LongNoteEntityList)
        if (longNote)
            longNote->IsIdle = true;
    if (data->CurEndEntity)
        data->CurEndEntity->IsIdle = true;
    if (data->CurStartCoinEntity)
        data->CurStartCoinEntity->IsIdle = true;
}

// Undoes StopAllNote and also repairs long foods that lost their tail segment while play was
// stopped.
void EntityCtrl::ResumeAllNote() {
    GameDataMgr* data = GameDataMgr::Instance();
    for (auto& [id, note] : data->Id2BaseEntityDictionary)
        if (note)
            note->IsIdle = false;
    // Works on a copy, since removing an empty long food inside the loop may change the original
    // list.
    const auto longNotes = data->LongNoteEntityList;
    for (const auto& ref : longNotes) {
        LongNoteEntity* longNote = ref.Get();
        if (!longNote)
            continue;
        auto& parts = longNote->LongNotePartEntitiesList;
        const bool hasTail =
            std::any_of(parts.begin(), parts.end(), [](auto* p) { return p->IsTail; });
        // A long food needs one segment marked as its tail. If none is left, the first remaining
        // segment takes over; with no segments at all the food is removed instead of resumed.
        if (!hasTail) {
            if (parts.empty()) {
                longNote->DestoryAllNote();
                continue;
            }
            parts.front()->IsTail = true;
        }
        longNote->IsIdle = false;
        for (LongNotePartEntity* part : parts)
            part->IsIdle = false;
    }
    if (data->CurEndEntity)
        data->CurEndEntity->IsIdle = false;
    if (data->CurStartCoinEntity)
        data->CurStartCoinEntity->IsIdle = false;
}

// The distance is what notes fall in the given time: 1.5 s at 4 units per second is 6 units.
// Ordinary notes also become catchable again, while long foods, the end marker and the coin rain
// are only moved. IsIdle is left as it is, so falling starts again only through ResumeAllNote.
void EntityCtrl::RollBack(float time, float duration) {
    GameDataMgr* data = GameDataMgr::Instance();
    const float distance = data->EntityMoveSpeed() * time;
    for (auto& [id, note] : data->Id2BaseEntityDictionary) {
        if (!note)
            continue;
        LiftBy(note->Tran(), distance, duration);
        note->InitBeforeReviveState();
    }
    for (const auto& longNote : data->LongNoteEntityList)
        if (longNote)
            LiftBy(longNote->Tran(), distance, duration);
    if (data->CurEndEntity)
        LiftBy(data->CurEndEntity->Tran(), distance, duration);
    if (data->CurStartCoinEntity)
        LiftBy(data->CurStartCoinEntity->Tran(), distance, duration);
}

void EntityCtrl::DestroyAllNote() {
    GameDataMgr* data = GameDataMgr::Instance();
    // References are collected first, because DestroyNote is virtual and may remove a note from
    // the dictionary, which would break a direct walk over it. Each reference is tested again,
    // since destroying one note may also end another.
    std::vector<engine::Ref<BaseEntity>> notes;
    notes.reserve(data->Id2BaseEntityDictionary.size());
    for (auto& [id, note] : data->Id2BaseEntityDictionary)
        notes.push_back(note);
    for (const auto& note : notes)
        if (note)
            note->DestroyNote();
    data->Id2BaseEntityDictionary.clear();
    const auto longNotes = data->LongNoteEntityList;
    for (const auto& longNote : longNotes)
        if (longNote)
            longNote->DestoryAllNote();
    data->LongNoteEntityList.clear();
    if (data->CurEndEntity)
        data->CurEndEntity->DestroyNote();
    // Cleared after DestroyNote, so later group calls cannot reach an object that is back in its
    // pool. The same holds for the coin rain below.
    data->CurEndEntity = nullptr;
    if (data->CurStartCoinEntity)
        data->CurStartCoinEntity->DestroyNote();
    data->CurStartCoinEntity = nullptr;
}

// Notes already falling change their look in place. Long foods give back their segments and build
// them again, and the order matters: Create without ReturnParts would add new segments to the old
// ones.
void EntityCtrl::ChangeAllNoteSkin() {
    GameDataMgr* data = GameDataMgr::Instance();
    for (auto& [id, note] : data->Id2BaseEntityDictionary)
        if (note)
            note->ChangeSkin();
    const auto longNotes = data->LongNoteEntityList;
    for (const auto& longNote : longNotes) {
        if (!longNote)
            continue;
        longNote->ReturnParts();
        longNote->Create();
    }
}

}  // namespace DemoLogic

namespace DemoLogic {}  // namespace DemoLogic
