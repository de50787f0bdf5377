#pragma once
// The single-record notes: foods (single, stressed, star), coins, the
// coin-rain marker and the end marker.

#include "gameplay/BaseEntity.h"

namespace DemoLogic {

/// Single, stressed and star foods; registered in GameDataMgr while on the track.
class BreveEntity : public engine::Cloneable<BreveEntity, BaseEntity> {
  public:
    /// Set by the spawner for stars.
    bool IsStar = false;
    /// Set in the stressed-food template.
    bool IsStress = false;
    MusicBar musicBar;

    void Init(const MusicBar& bar, engine::Vector2 insPos) override;
    void ChangeSkin() override;
    void ActorTriggerEvent() override;
    void Drop() override;
    void DestroyNote() override;
};

/// A coin of the closing rain: 5 points, and a miss costs nothing.
class CoinEntity : public engine::Cloneable<CoinEntity, BaseEntity> {
  public:
    void Init(const MusicBar& bar, engine::Vector2 insPos) override;
    void ActorTriggerEvent() override;
    void Drop() override;
    void DropOutEvent() override;
    /// Falls 4 units in 0.15 s, then leaves play.
    void DropTween() override;
    void DestroyNote() override;
};

/// Announces the coin rain when it reaches the catch band; never caught.
class StartCoinEntity : public engine::Cloneable<StartCoinEntity, BaseEntity> {
  public:
    void Init(const MusicBar& bar, engine::Vector2 insPos) override;
    void Drop() override;
};

/// Ends the run as completed when it reaches the drop line.
class EndEntity : public engine::Cloneable<EndEntity, BaseEntity> {
  public:
    void Init(const MusicBar& bar, engine::Vector2 insPos) override;
    void Drop() override;
};

}  // namespace DemoLogic
