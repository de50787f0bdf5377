/*
 * Moves a falling note, tests it against its cat and takes it out of play. Update calls Drop,
 * which lowers the note and hands its previous height to CheckCatch; a catch leads to
 * ActorTriggerEvent, and that ends in DestroyNote. A drop takes the other path: DropOutEvent
 * pauses the game and starts DropTween, whose chain parks the note at its revive position and
 * raises OnNoteDrop. IsIdle stops the falling and IsTriggred stops the catch test, so code that
 * brings a note back has to clear both.
 */
#include "gameplay/BaseEntity.h"

#include <cmath>

#include "audio/EffectsAudioMgr.h"
#include "core/EventManager.h"
#include "core/ObjectPoolMgr.h"
#include "engine/Time.h"
#include "gameplay/Actor.h"
#include "gameplay/ActorCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "tween/Tween.h"

namespace DemoLogic {

// With the default rest height of -3.3 the catch band centres on -2.7 and the drop line lies at
// -3.0.
PlayFieldHeights PlayFieldHeights::Of(const GameRoot* root) {
    PlayFieldHeights h;
    if (root && root->ActorCtrl) {
        const float rest = root->ActorCtrl->RebornPos_Right.y;
        h.TriggerPosY = rest + 0.6f;
        h.DestroyPosY = rest + 0.3f;
    }
    return h;
}

PlayFieldHeights PlayFieldHeights::Current() {
    return Of(GameRoot::Instance());
}

// A clone starts with the template's pointers; unless they are remapped it would draw and move the
// template's objects instead of its own.
void BaseEntity::RemapReferences(const engine::CloneMap& map) {
    SpriteRenderer = map.Remap(SpriteRenderer);
    tran = map.Remap(tran);
}

void BaseEntity::Update() {
    const GameRoot* root = GameRoot::Instance();
    if (!IsIdle && root && root->GameBegin)
        Drop();
}

void BaseEntity::ShowSprite(const engine::SpritePtr& sprite) {
    if (SpriteRenderer)
        SpriteRenderer->sprite = sprite;
}

void BaseEntity::SetAlpha(float a) {
    if (SpriteRenderer)
        SpriteRenderer->color.a = a;
}

float BaseEntity::Alpha() const {
    return SpriteRenderer ? SpriteRenderer->color.a : 1.0f;
}

void BaseEntity::Init(const MusicBar& musicBar, engine::Vector2 insPos) {
    mMusicBar = musicBar;
    Tran()->SetPosition({insPos.x, insPos.y, 0});
    // Lanes -1, 1 and 2 belong to the left cat; any other lane value counts as right.
    mIsLeft = musicBar.l == 1 || musicBar.l == -1 || musicBar.l == 2;
    IsIdle = false;
    IsTriggred = false;
    IsRevive = false;
    ShowSprite(mSprite);
    if (SpriteRenderer)
        SpriteRenderer->color = engine::Color::White();
    mMovingSpeed = GameDataMgr::Instance()->EntityMoveSpeed();
    // Both positions keep the note's column. The revive height of -3 is also the height
    // EntityCtrl::GetPosY gives a note at its own time.
    m_DestoryPos = {insPos.x, -9, 0};
    m_RevivePos = {insPos.x, -3, 0};
}

void BaseEntity::InitBeforeReviveState() {
    IsTriggred = false;
    ShowSprite(mSprite);
    if (SpriteRenderer)
        SpriteRenderer->color = engine::Color::White();
}

bool BaseEntity::CheckCatch(float before) {
    if (IsTriggred)
        return false;
    const GameRoot* root = GameRoot::Instance();
    return CheckCatch(before, root, PlayFieldHeights::Of(root));
}

// The root must not be null; Update makes sure of that before it calls Drop. At the default
// heights the band is -2.85 to -2.55, so a step from -2.5 to -2.9 still counts although neither
// end is inside.
bool BaseEntity::CheckCatch(float before, const GameRoot* root, const PlayFieldHeights& h) {
    if (IsTriggred)
        return false;
    const engine::Vector3 pos = Tran()->position();
    if (!SweptIntoBand(before, pos.y, h.TriggerPosY, mTargetDisY))
        return false;
    // Debug mode waives only the horizontal distance; the note must still meet the band.
    bool inReach = root->isDebug;
    if (!inReach && root->ActorCtrl) {
        const Actor* cat =
            mIsLeft ? root->ActorCtrl->m_CurActor_Left : root->ActorCtrl->m_CurActor_Right;
        inReach = cat && std::fabs(pos.x - cat->transform()->position().x) < mTargetDisX;
    }
    if (!inReach)
        return false;
    // Set before the event, so a nested check cannot catch the same note twice.
    IsTriggred = true;
    ActorTriggerEvent();
    return true;
}

void BaseEntity::Drop() {
    engine::Transform* t = Tran();
    engine::Vector3 pos = t->position();
    const float before = pos.y;
    pos.y -= mMovingSpeed * SongFrameTime();
    t->SetPosition(pos);
    CheckCatch(before);
}

// OnUpdateNote makes EntityCtrl place another record, and IsRevive holds it back when an earlier
// drop has already done so. DestroyNote comes last because a pooled object may be reused for
// another record.
void BaseEntity::ActorTriggerEvent() {
    EventManager::OnTouchNote.BroadCastEvent(mMusicBar.l, NoteType);
    if (!IsRevive)
        EventManager::OnUpdateNote.BroadCastEvent();
    EventManager::OnUpdateProgress.BroadCastEvent(GameDataMgr::Instance()->CurMusicBarIndex + 2);
    DestroyNote();
}

void BaseEntity::DropOutEvent() {
    if (EffectsAudioMgr* audio = EffectsAudioMgr::Instance())
        audio->Play("Audio/1003", false, 1.0f, {});
    if (GameRoot* root = GameRoot::Instance())
        root->OnGamePause();
    // The chain moves the note through tweens, not through Drop, so the freeze raised next does
    // not stop it.
    DropTween();
    EventManager::OnStopAllNote.BroadCastEvent();
    EventManager::OnResetActorPos.BroadCastEvent();
}

void BaseEntity::DropTween() {
    engine::Transform* t = Tran();
    auto seq = engine::Tween::NewSequence();
    // The game object is the chain's target so that DestroyNote can kill it by that key; the
    // callbacks capture this note and must not outlive its time in play.
    seq->SetTarget(gameObject());
    seq->Append(engine::Tween::Move(t, m_DestoryPos, 0.3f));
    seq->AppendCallback(engine::Action<>([this] {
        ShowSprite(mSprite_DropOut);
        if (!IsRevive)
            EventManager::OnUpdateNote.BroadCastEvent();
        IsRevive = true;
    }));
    // Seven yoyo legs take 1.05 s and, being odd in number, end at alpha 0. The note stays
    // invisible until Init or InitBeforeReviveState makes it white again.
    seq->Append(engine::Tween::To<float>(
                    engine::TweenTarget(gameObject()), [this] { return Alpha(); },
                    [this](float a) { SetAlpha(a); }, 0.0f, 0.15f)
                    ->SetLoops(7, engine::LoopType::Yoyo));
    seq->OnComplete(engine::Action<>([this] {
        Tran()->SetPosition(m_RevivePos);
        EventManager::OnNoteDrop.BroadCastEvent();
    }));
}

void BaseEntity::DestroyNote() {
    IsIdle = true;
    // A drop chain left running would finish on a parked note.
    engine::Tween::Kill(gameObject());
    if (ObjectPoolMgr* pool = ObjectPoolMgr::Instance())
        pool->ReturnObjectToPool(gameObject());
}

}  // namespace DemoLogic
