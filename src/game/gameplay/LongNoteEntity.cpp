/*
 * Builds a long food from pooled segments, lets it fall with the song clock and takes it apart
 * again. Init places the parent and calls Create, which parents the segments and lists them lowest
 * first. While the food falls only the parent moves, in Update; each segment rides along and
 * checks its own catch and drop line in Drop. A caught segment leaves the list by itself, while a
 * caught head, or a segment above the tail reaching the line, sends the whole food back to the
 * pools through DestoryAllNote.
 */
#include "gameplay/LongNoteEntity.h"

#include <algorithm>
#include <cmath>

#include "core/EventManager.h"
#include "core/ObjectPoolMgr.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "tween/Tween.h"

namespace DemoLogic {

void LongNotePartEntity::Init(const MusicBar& bar, engine::Vector2 insPos) {
    BaseEntity::Init(bar, insPos);
    ChangeSkin();
    NoteType = GlobalEnum::NoteType::Long;
    // Starts the sweep at the spawn height; a height left from the segment's previous use would
    // make the first Drop test a stretch it never fell through.
    m_PrevY = insPos.y;
}

void LongNotePartEntity::ChangeSkin() {
    const FoodSkinObjData* skin = EntityCtrl::CurFoodSkin();
    if (!skin)
        return;
    mSprite = skin->Long;
    mSprite_DropOut = skin->Long_DropOut;
    ShowSprite(mSprite);
}

void LongNotePartEntity::Drop() {
    engine::Transform* t = Tran();
    const float y = t->position().y;
    // Segments ride on their long food; a rewind lifts them, which is no fall.
    const float before = std::max(m_PrevY, y);
    // Stored before the early returns, so the next sweep starts where this one ended.
    m_PrevY = y;
    if (IsTriggred)
        return;
    const GameRoot* root = GameRoot::Instance();
    const PlayFieldHeights h = PlayFieldHeights::Of(root);
    // Most segments are nowhere near the band: spare them the call.
    if (SweptIntoBand(before, y, h.TriggerPosY, mTargetDisY) && CheckCatch(before, root, h))
        return;
    if (IsTriggred || !LongNoteEntity)
        return;
    // Height of the segment from its parent: with the long food at -6 and a local offset of 1.5,
    // lineY is -4.5.
    const float lineY = LongNoteEntity->Tran()->position().y + t->localPosition().y;
    if (lineY < h.DestroyPosY) {
        // Set before the event, so later calls of Drop return early and the miss is handled once.
        IsTriggred = true;
        DropOutEvent();
    }
}

void LongNotePartEntity::ActorTriggerEvent() {
    // Owner and score are taken first, because DestroyNote hands the segment back to its pool
    // before they are used.
    DemoLogic::LongNoteEntity* owner = LongNoteEntity;
    const float score = owner ? owner->eachScore : 0.0f;
    DestroyNote();
    EventManager::OnTouchNote.BroadCastEvent(mMusicBar.l, GlobalEnum::NoteType::Long);
    if (IsTail) {
        EventManager::OnUpdateNote.BroadCastEvent();
        EventManager::OnUpdateProgress.BroadCastEvent(GameDataMgr::Instance()->CurMusicBarIndex +
                                                      2);
    }
    if (IsHead) {
        // DestroyNote has already taken this segment off the owner's list, so the teardown does
        // not park it twice. A food of one segment is tail and head at once and runs both
        // branches.
        if (owner)
            owner->DestoryAllNote();
        EventManager::OnTouchNoteLongResetCombe.BroadCastEvent();
    }
    GameDataMgr::Instance()->AddScore(score);
}

void LongNotePartEntity::DropOutEvent() {
    if (IsTail) {
        BaseEntity::DropOutEvent();
        return;
    }
    // A higher segment at the line only forfeits what is left of the long food.
    if (LongNoteEntity)
        LongNoteEntity->DestoryAllNote();
}

void LongNotePartEntity::DropTween() {
    auto seq = engine::Tween::NewSequence();
    // Tied to the game object, so that the Kill in Park, which names the same object, also stops
    // this sequence.
    seq->SetTarget(gameObject());
    seq->Append(engine::Tween::Move(Tran(), m_DestoryPos, 0.3f));
    seq->AppendCallback(engine::Action<>([this] {
        // Runs after the 0.3 s move. With IsRevive still false OnUpdateNote goes out twice,
        // otherwise once.
        ShowSprite(mSprite_DropOut);
        if (!IsRevive)
            EventManager::OnUpdateNote.BroadCastEvent();
        // The tail stands for the whole long food in the window.
        EventManager::OnUpdateNote.BroadCastEvent();
        IsRevive = true;
    }));
    // Seven legs of 0.15 s make 1.05 s of blinking; back and forth, an odd number of legs ends at
    // alpha 0.
    seq->Append(engine::Tween::To<float>(
                    engine::TweenTarget(gameObject()), [this] { return Alpha(); },
                    [this](float a) { SetAlpha(a); }, 0.0f, 0.15f)
                    ->SetLoops(7, engine::LoopType::Yoyo));
    // The segment is moved and back in its pool before OnNoteDrop goes out, so listeners no longer
    // find it in the owner's list.
    seq->OnComplete(engine::Action<>([this] {
        Tran()->SetPosition(m_RevivePos);
        DestroyNote();
        EventManager::OnNoteDrop.BroadCastEvent();
    }));
}

void LongNotePartEntity::Park() {
    IsIdle = true;
    engine::Transform* t = Tran();
    engine::Vector3 local = t->localPosition();
    local.z = 0;
    t->SetLocalPosition(local);
    // A tween still running would go on moving an object that the pool may hand to another long
    // food.
    engine::Tween::Kill(gameObject());
    if (ObjectPoolMgr* pool = ObjectPoolMgr::Instance())
        pool->ReturnObjectToPool(gameObject());
}

// Leaves the owner's list before parking, so a later ReturnParts cannot return the same object
// again.
void LongNotePartEntity::DestroyNote() {
    if (LongNoteEntity)
        std::erase(LongNoteEntity->LongNotePartEntitiesList, this);
    Park();
}

engine::Transform* LongNoteEntity::Tran() const {
    return tran ? tran : transform();
}

void LongNoteEntity::RemapReferences(const engine::CloneMap& map) {
    // Points a clone at its own transform instead of the one in the object it was copied from.
    tran = map.Remap(tran);
}

void LongNoteEntity::Init(const DemoLogic::MusicBar& musicBar, engine::Vector2 insPos) {
    MusicBar = musicBar;
    mMovingSpeed = GameDataMgr::Instance()->EntityMoveSpeed();
    IsIdle = false;
    m_Pooled = false;
    // The position must be set before Create, which reads the world positions of the segments
    // under this parent.
    Tran()->SetPosition({insPos.x, insPos.y, 0});
    Create();
}

void LongNoteEntity::Create() {
    const FoodSkinObjData* skin = EntityCtrl::CurFoodSkin();
    // Written as a negated comparison so that NaN is refused along with zero and negative cuts;
    // both divisions below rely on it.
    if (!skin || !(skin->LongNoteCut > 0)) {
        engine::LogError(
            "LongNoteEntity " + std::to_string(MusicBar.id) +
            ": no food skin with a positive LongNoteCut; the long food has no segments");
        count = 0;
        eachScore = 0;
        SetDepths();
        return;
    }
    // With a cut of 60 and the standard 120, each segment is worth 0.5 points.
    eachScore = skin->LongNoteCut / static_cast<float>(m_StandardCutNum);
    // Subtracted in 64 bits, so far-apart times cannot overflow. A food of 500 ms with a cut of
    // 120 gives 4.17, hence 5 segments; an end at or before the start gives none.
    count = static_cast<float>(int64_t{MusicBar.e} - int64_t{MusicBar.s}) / skin->LongNoteCut;
    ObjectPoolMgr* pool = ObjectPoolMgr::Instance();
    const int total = count > 0 ? static_cast<int>(std::ceil(count)) : 0;
    for (int c = 0; c < total && pool; ++c) {
        engine::GameObject* go = pool->GetObjectFromPool(kPartPoolName);
        auto* part = go ? go->GetComponent<LongNotePartEntity>() : nullptr;
        if (!part)
            break;
        go->transform()->SetParent(Tran(), false);
        go->transform()->SetLocalPosition({0, static_cast<float>(c) * skin->LongNoteOffset, 0});
        go->SetActive(true);
        part->LongNoteEntity = this;
        // For 5 segments, c = 0 is the tail at the bottom and c = 4 the head.
        part->IsHead = c == total - 1;
        part->IsTail = c == 0;
        LongNotePartEntitiesList.push_back(part);
    }
    // Goes over the entire list, so Create expects it empty on entry; a re-skin calls ReturnParts
    // first. The segment's record carries the lane alone, and its t, s and e stay 0.
    for (LongNotePartEntity* part : LongNotePartEntitiesList) {
        DemoLogic::MusicBar partBar;
        partBar.l = MusicBar.l;
        const engine::Vector3 at = part->Tran()->position();
        part->Init(partBar, {at.x, at.y});
    }
    SetDepths();
}

void LongNoteEntity::SetDepths() {
    engine::Transform* t = Tran();
    if (t->childCount() <= kFixedChildren) {
        engine::LogError("Start index is out of range!");
        return;
    }
    const FoodSkinObjData* skin = EntityCtrl::CurFoodSkin();
    const bool back = skin && skin->Isback;
    for (int i = kFixedChildren; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        engine::Vector3 p = child->localPosition();
        const int k = i - kFixedChildren;
        // Without Isback the segments get z 10, 9.99, 9.98 and so on upward; with it the first
        // keeps its z and the next get 0.01, 0.02.
        if (!back)
            p.z = 10.0f - 0.01f * static_cast<float>(k);
        else if (k > 0)
            p.z = 0.01f * static_cast<float>(k);
        child->SetLocalPosition(p);
    }
}

void LongNoteEntity::ReturnParts() {
    // Works on a copy, so the member list is already empty while the segments are being parked.
    const auto parts = LongNotePartEntitiesList;
    LongNotePartEntitiesList.clear();
    for (LongNotePartEntity* part : parts)
        part->Park();
}

void LongNoteEntity::DestoryAllNote() {
    // A finished long food can be reached again by the run's teardown.
    if (m_Pooled)
        return;
    ReturnParts();
    IsIdle = true;
    m_Pooled = true;
    std::erase(GameDataMgr::Instance()->LongNoteEntityList, engine::Ref<LongNoteEntity>(this));
    engine::Tween::Kill(gameObject());
    if (ObjectPoolMgr* pool = ObjectPoolMgr::Instance())
        pool->ReturnObjectToPool(gameObject());
}

void LongNoteEntity::Update() {
    const GameRoot* root = GameRoot::Instance();
    if (IsIdle || !root || !root->GameBegin)
        return;
    engine::Transform* t = Tran();
    engine::Vector3 pos = t->position();
    // Moves by the song clock's step, corrections included, so the food stays in time with the
    // music: speed 10 and a step of 0.016 s give 0.16 units.
    pos.y -= mMovingSpeed * SongFrameTime();
    t->SetPosition(pos);
}

}  // namespace DemoLogic
