#pragma once
// The two cats and the touch routing: each new touch belongs to the cat on
// its side of the screen and steers it while it slides.

#include <array>

#include "core/GlobalEnum.h"
#include "engine/Connection.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Camera;
}

namespace DemoLogic {

class Actor;

class ActorCtrl : public engine::Component {
  public:
    /// Converts touch positions to world positions; Camera::main() when unset.
    engine::Camera* MainCamera = nullptr;
    Actor* m_CurActor_Right = nullptr;
    Actor* m_CurActor_Left = nullptr;
    /// Bounds of each half: [0] the minimum x, [2] the maximum x.
    std::array<float, 3> m_LeftArray{-3.52f, -2.5f, -1.6f};
    std::array<float, 3> m_RightArray{1.6f, 2.5f, 3.52f};
    /// Finger ids steering each cat; -1 for none.
    int m_LeftTouchIndex = -1;
    int m_RightTouchIndex = -1;
    /// The right cat's rest position; its y also sets every note's catch band and drop line.
    engine::Vector3 RebornPos_Right{2.56f, -3.3f, 0};
    engine::Vector3 RebornPos_Left{-2.56f, -3.3f, 0};
    /// Seconds a touch must have been moving before it steers.
    float m_TimeInterval = 0.05f;
    float m_MouseDownTimeLeft = 0;
    float m_MouseDownTimeRight = 0;

    /// Activates the controller, sends the cats home and applies both skins.
    void OnInit(int actorId_Right, int actorId_Left);
    /// Each cat glides to its rest position.
    void ResetPos();
    void OnChangeActorSkin(int arg1, GlobalEnum::ActorDir arg2);
    /// One frame of touch routing.
    void Drag();

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    engine::Vector3 ToWorld(engine::Vector2 screen) const;
    /// Game events subscribed while it lives.
    engine::ConnectionList m_Events;
};

}  // namespace DemoLogic
