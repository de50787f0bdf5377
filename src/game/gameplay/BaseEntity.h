#pragma once
// A falling note: it moves itself every frame, decides by itself whether its
// cat has caught it, and leaves play through its pool. Subclasses give each
// kind of note its own catch, drop and pool behaviour.

#include <cmath>

#include "core/GlobalEnum.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "gameplay/MusicBar.h"
#include "render/Renderer.h"
#include "render/Sprite.h"

namespace DemoLogic {

class GameRoot;

/// The heights that decide play, from the right cat's rest height
/// (ActorCtrl::RebornPos_Right.y, -3.3 by default).
struct PlayFieldHeights {
    float TriggerPosY = -2.7f;  ///< centre of the catch band
    float DestroyPosY = -3.0f;  ///< the drop line
    /// The heights of the scene in use; the defaults without a cat controller.
    static PlayFieldHeights Current();
    /// The heights under `root` (may be null).
    static PlayFieldHeights Of(const GameRoot* root);
};

/// Whether a note that fell from `before` to `after` this frame met the band
/// `centre` +- `half` (open): it ended inside, or it jumped over the whole band.
inline bool SweptIntoBand(float before, float after, float centre, float half) {
    if (std::fabs(after - centre) < half)
        return true;
    // A slow song or a long frame can carry a note over the whole band in one step.
    return before >= centre + half && after <= centre - half;
}

class BaseEntity : public engine::Component {
  public:
    /// The record the note was made from.
    MusicBar mMusicBar;
    GlobalEnum::NoteType NoteType = GlobalEnum::NoteType::Normal;
    engine::SpritePtr mSprite;
    engine::SpritePtr mSprite_DropOut;
    /// Draws the note; set in the template.
    engine::SpriteRenderer* SpriteRenderer = nullptr;
    /// World units per second, fixed when placed.
    float mMovingSpeed = 0;
    /// Horizontal catch distance (strict).
    float mTargetDisX = 0.95f;
    /// Vertical catch half-band (strict).
    float mTargetDisY = 0.15f;
    bool mIsLeft = false;
    /// Frozen: neither moves nor checks.
    bool IsIdle = false;
    /// The note's own transform; set in the template.
    engine::Transform* tran = nullptr;
    /// Caught or dropped; checked no further.
    bool IsTriggred = false;
    /// Already advanced the spawner's window through a drop.
    bool IsRevive = false;
    engine::Vector3 m_DestoryPos;
    engine::Vector3 m_RevivePos;

    /// Places the note at insPos (z 0) and readies it for play.
    virtual void Init(const MusicBar& musicBar, engine::Vector2 insPos);
    /// Catchable again after a rewind: untriggered, normal look, opaque white.
    virtual void InitBeforeReviveState();
    virtual void ChangeSkin() {}
    /// One frame of play: move, then the catch test.
    virtual void Drop();
    virtual void ActorTriggerEvent();
    /// A drop that costs a heart: sound, pause, drop animation, freeze, cats home.
    virtual void DropOutEvent();
    /// Falls to m_DestoryPos in 0.3 s, blinks 7 x 0.15 s, parks at m_RevivePos
    /// and raises OnNoteDrop.
    virtual void DropTween();
    /// Freezes the note, stops its tweens and returns it to its pool.
    virtual void DestroyNote();

    /// Where tran stands (the object's own transform without one).
    engine::Transform* Tran() const { return tran ? tran : transform(); }

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Update() override;
    /// The base catch test on the note's world position after a fall from
    /// `before`; true when it caught.
    bool CheckCatch(float before);
    /// CheckCatch under a root and its heights the caller already looked up.
    bool CheckCatch(float before, const GameRoot* root, const PlayFieldHeights& h);
    void ShowSprite(const engine::SpritePtr& sprite);
    void SetAlpha(float a);
    float Alpha() const;
};

}  // namespace DemoLogic
