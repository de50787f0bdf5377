#pragma once
// One cat: runs sideways within its half while its finger slides, faces the
// way it runs, and plays its skeleton animations in answer to the run's events.

#include <array>

#include "core/GlobalEnum.h"
#include "engine/Action.h"
#include "engine/Connection.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class ParticleSystem;
class SkeletonAnimation;
}  // namespace engine

namespace DemoLogic {

class Actor : public engine::Component {
  public:
    /// The star effect's skeleton id.
    static constexpr int kStarEatFxId = 3002;

    // Supplied by the scene.
    engine::Transform* m_StarEatFx = nullptr;
    engine::Transform* m_Actor = nullptr;
    engine::ParticleSystem* m_EatFx = nullptr;

    GlobalEnum::ActorDir Dir() const { return m_Dir; }
    int ActorId() const { return m_ActorId; }
    bool IsPlayIdle() const { return m_IsPlayIdle; }
    bool HasBounds() const { return m_HasBounds; }
    engine::SkeletonAnimation* SpineActor() const { return m_SpineActor.Get(); }
    engine::SkeletonAnimation* SpineStarEat() const { return m_SpineStarEat.Get(); }

    /// Applies skin `_id` on side `_dir` with the bounds of its half.
    void OnInit(int _id, GlobalEnum::ActorDir _dir, const std::array<float, 3>& _Bouns);
    /// One steering step toward the side the finger slid to (world position).
    void Mobile_Move(engine::Vector3 mousePos);
    /// Scale (1, 1, 1), then a 0.2 s glide to `pos`.
    void ResetPos(engine::Vector3 pos);
    /// The steering touch's world position at the last step.
    engine::Vector3 m_LastMousePos;

    void PlayIdleAnim();

    // Event reactions.
    void OnTouchNote(int track, GlobalEnum::NoteType _type);
    void OnNoteDrop();
    void OnGameEnd(bool _isFinish);
    void ShowNextMusic();
    void ShowCoinNote();
    void OnGetCoin();
    void OnBackHomePlaySpine();
    void OnGameStart(int state);
    void OnRevive();
    void OnChangeFoodSkin();

  protected:
    void Start() override;
    /// Puts the art and its effects inward of the cat for a facing of +1 or -1.
    void PlaceArt(float facing);
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Play(GlobalEnum::SpineAnimType type, bool loop, engine::Action<> done = {});
    void PlayStopLoop();
    void HideStarEat();
    void EnsureStarEat();

    engine::Vector3 m_PlayerNewPos;
    engine::Ref<engine::SkeletonAnimation> m_SpineActor;
    engine::Ref<engine::SkeletonAnimation> m_SpineStarEat;
    GlobalEnum::ActorDir m_Dir = GlobalEnum::ActorDir::Left;
    std::array<float, 3> m_Bouns{};
    bool m_HasBounds = false;
    int m_ActorId = 0;
    bool m_IsPlayIdle = false;
    /// Game events subscribed while enabled.
    engine::ConnectionList m_Events;
};

}  // namespace DemoLogic
