#pragma once
// A long food: a column of segments riding on one falling object. Each
// segment is caught on its own; the lowest (the tail) counts the food as
// played, the top one (the head) finishes it.

#include <vector>

#include "engine/Object.h"
#include "gameplay/BaseEntity.h"
#include "gameplay/MusicBar.h"

namespace DemoLogic {

class LongNoteEntity;

class LongNotePartEntity : public engine::Cloneable<LongNotePartEntity, BaseEntity> {
  public:
    /// The long food it rides on.
    DemoLogic::LongNoteEntity* LongNoteEntity = nullptr;
    /// Counts for the long food: its catch advances the track, its drop costs a heart.
    bool IsTail = false;
    bool IsHead = false;

    void Init(const MusicBar& bar, engine::Vector2 insPos) override;
    void ChangeSkin() override;
    void ActorTriggerEvent() override;
    void Drop() override;
    void DropOutEvent() override;
    void DropTween() override;
    void DestroyNote() override;

    /// Frozen, z 0, tweens stopped, back in its pool; leaves no list.
    void Park();

  private:
    /// World y at the previous check: segments do not move themselves.
    float m_PrevY = 0;
};

class LongNoteEntity : public engine::Cloneable<LongNoteEntity> {
  public:
    /// The template's own children come first; segments follow them.
    static constexpr int kFixedChildren = 3;
    /// The name of the segment pool.
    static constexpr const char* kPartPoolName = "LongNotePartEntity";

    DemoLogic::MusicBar MusicBar;
    /// Lowest first.
    std::vector<LongNotePartEntity*> LongNotePartEntitiesList;
    float mMovingSpeed = 0;
    int m_StandardCutNum = 120;
    engine::Transform* tran = nullptr;
    bool IsIdle = false;
    /// Segments before rounding up.
    float count = 0;
    float eachScore = 0;

    void Init(const DemoLogic::MusicBar& musicBar, engine::Vector2 insPos);
    /// Builds the segments from the record and the food skin in use.
    void Create();
    /// Every segment and the long food back to their pools; the long food
    /// leaves GameDataMgr::LongNoteEntityList. Does nothing when already pooled.
    void DestoryAllNote();
    /// Returns the segments only (re-skin rebuilds them with Create).
    void ReturnParts();
    /// In its pool (not on the track).
    bool IsPooled() const { return m_Pooled; }

    engine::Transform* Tran() const;
    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Update() override;

  private:
    void SetDepths();
    bool m_Pooled = false;
};

}  // namespace DemoLogic
