/*
 * Gives the single-record notes their behaviour from placement to return to the pool. Foods and
 * coins build on BaseEntity and register in GameDataMgr in Init, leaving it again in DestroyNote.
 * The two markers skip that registry: they fall by Fall, fire one event at their height and go
 * straight to the pool. IsTriggred is shared by all of them and lets each note fire its miss or
 * marker event once per placement.
 */
#include "gameplay/NoteEntities.h"

#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/ObjectPoolMgr.h"
#include "engine/Time.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "tween/Tween.h"

namespace DemoLogic {
namespace {

// Moves a marker down by its speed this frame; returns its new height.
float Fall(BaseEntity& note) {
    engine::Transform* t = note.Tran();
    engine::Vector3 pos = t->position();
    // The song clock's step, not the plain frame time, keeps markers level with the foods around
    // them.
    pos.y -= note.mMovingSpeed * SongFrameTime();
    t->SetPosition(pos);
    return pos.y;
}

// Sets the fields directly instead of calling BaseEntity::Init; the flags must be cleared because
// a pooled marker comes back with both set.
void PlaceMarker(BaseEntity& note, const MusicBar& bar, engine::Vector2 insPos) {
    note.mMusicBar = bar;
    note.Tran()->SetPosition({insPos.x, insPos.y, 0});
    note.IsIdle = false;
    note.IsTriggred = false;
    note.mMovingSpeed = GameDataMgr::Instance()->EntityMoveSpeed();
}

void ReturnToPool(engine::Component& note) {
    engine::Tween::Kill(note.gameObject());
    if (ObjectPoolMgr* pool = ObjectPoolMgr::Instance())
        pool->ReturnObjectToPool(note.gameObject());
}

}  // namespace

void BreveEntity::Init(const MusicBar& bar, engine::Vector2 insPos) {
    BaseEntity::Init(bar, insPos);
    // This copy is the key DestroyNote uses to take the food out of the registry, so it must match
    // the record registered on the next line.
    musicBar = bar;
    GameDataMgr::Instance()->AddToBaseNoteList(bar, engine::Ref<BaseEntity>(this));
    ChangeSkin();
    // Star is tested first, so a food with both flags set counts as a star.
    NoteType = IsStar     ? GlobalEnum::NoteType::Star
               : IsStress ? GlobalEnum::NoteType::Stress
                          : GlobalEnum::NoteType::Normal;
}

void BreveEntity::ChangeSkin() {
    // Stars keep the sprites they already have, whatever the food skin.
    if (IsStar)
        return;
    const FoodSkinObjData* skin = EntityCtrl::CurFoodSkin();
    if (!skin)
        return;
    mSprite = IsStress ? skin->Stress : skin->Breve;
    mSprite_DropOut = IsStress ? skin->Stress_DropOut : skin->Breve_DropOut;
    ShowSprite(mSprite);
}

void BreveEntity::ActorTriggerEvent() {
    BaseEntity::ActorTriggerEvent();
    if (IsStar)
        EventManager::OnTouchStarEntity.BroadCastEvent();
    GameDataMgr::Instance()->AddScore(1);
}

void BreveEntity::Drop() {
    BaseEntity::Drop();
    // The flag is read after the base step, so a food triggered there is not dropped in the same
    // call.
    if (!IsTriggred && Tran()->position().y < PlayFieldHeights::Current().DestroyPosY) {
        IsTriggred = true;
        DropOutEvent();
    }
}

void BreveEntity::DestroyNote() {
    BaseEntity::DestroyNote();
    // Puts the drawing order back to 0 before the object is used for another note.
    if (SpriteRenderer)
        SpriteRenderer->sortingOrder = 0;
    GameDataMgr::Instance()->RemoveBaseNoteList(musicBar);
}

void CoinEntity::Init(const MusicBar& bar, engine::Vector2 insPos) {
    BaseEntity::Init(bar, insPos);
    GameDataMgr::Instance()->AddToBaseNoteList(bar, engine::Ref<BaseEntity>(this));
}

// Handles the catch without the base method. DestroyNote comes last, after the score, sound and
// events.
void CoinEntity::ActorTriggerEvent() {
    EventManager::OnUpdateNote.BroadCastEvent();
    GameDataMgr::Instance()->AddScore(5);
    if (EffectsAudioMgr* audio = EffectsAudioMgr::Instance())
        audio->Play("Audio/1004", false, 0.8f, {});
    EventManager::OnGetCoin.BroadCastEvent();
    DestroyNote();
}

void CoinEntity::Drop() {
    BaseEntity::Drop();
    if (!IsTriggred && Tran()->position().y < PlayFieldHeights::Current().DestroyPosY) {
        IsTriggred = true;
        DropOutEvent();
    }
}

void CoinEntity::DropOutEvent() {
    // Goes straight to the fall and leaves out the base handling of a miss.
    DropTween();
}

void CoinEntity::DropTween() {
    engine::Transform* t = Tran();
    // The target is fixed when the tween starts: a coin at y -5 ends at -9.
    engine::Tween::Move(t, t->position() - engine::Vector3(0, 4, 0), 0.15f)
        ->OnComplete(engine::Action<>([this] {
            DestroyNote();
            EventManager::OnUpdateNote.BroadCastEvent();
        }));
}

void CoinEntity::DestroyNote() {
    BaseEntity::DestroyNote();
    GameDataMgr::Instance()->RemoveBaseNoteList(mMusicBar);
}

void StartCoinEntity::Init(const MusicBar& bar, engine::Vector2 insPos) {
    PlaceMarker(*this, bar, insPos);
}

void StartCoinEntity::Drop() {
    const float y = Fall(*this);
    if (IsTriggred || y >= PlayFieldHeights::Current().TriggerPosY)
        return;
    EventManager::ShowCoinNote.BroadCastEvent();
    IsIdle = true;
    IsTriggred = true;
    // Off the track before it is parked, so the teardown does not park it again.
    GameDataMgr* data = GameDataMgr::Instance();
    // Cleared only while it still names this marker, so a reference to another one survives.
    if (data->CurStartCoinEntity.Get() == this)
        data->CurStartCoinEntity = nullptr;
    ReturnToPool(*this);
}

void EndEntity::Init(const MusicBar& bar, engine::Vector2 insPos) {
    PlaceMarker(*this, bar, insPos);
}

void EndEntity::Drop() {
    const float y = Fall(*this);
    if (IsTriggred || y >= PlayFieldHeights::Current().DestroyPosY)
        return;
    // Both flags are set before the broadcast, so the end of the run cannot be announced twice by
    // this marker.
    IsTriggred = true;
    IsIdle = true;
    // The end of the run clears the track; this marker must not be parked by it as well.
    GameDataMgr* data = GameDataMgr::Instance();
    if (data->CurEndEntity.Get() == this)
        data->CurEndEntity = nullptr;
    // Sent while the marker is still out of the pool, so handlers cannot be given this same object
    // for a new note.
    EventManager::OnGameEnd.BroadCastEvent(true);
    ReturnToPool(*this);
}

}  // namespace DemoLogic
