/*
 * Steers two cats by touch and hands resets and skin changes on to them. Each frame, Drag goes
 * over the touches twice: first it ties a finger that has just landed to the side it landed on,
 * then it moves that side's cat while the finger slides. The tie is by finger id, so a finger that
 * crosses the middle keeps steering the cat it began with. Either cat may be absent, and calls to
 * it are then skipped.
 */
#include "gameplay/ActorCtrl.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/Tools.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "gameplay/Actor.h"
#include "gameplay/GameRoot.h"
#include "ui/EventSystem.h"

namespace DemoLogic {
namespace {

// A finger must slide at least this far sideways in a frame to steer.
constexpr float kMinSlidePixels = 2.0f;

bool OverUi(const engine::Touch& touch) {
    return engine::EventSystem::IsPointerOverGameObject(touch.fingerId);
}

}  // namespace

// Subscriptions last from here to OnDestroy and do not depend on the object being enabled, unlike
// those of the cats.
void ActorCtrl::Awake() {
    m_Events += EventManager::OnResetActorPos.Connect(engine::Action<>(this, &ActorCtrl::ResetPos));
    m_Events += EventManager::OnChangeActorSkin.Connect(
        engine::Action<int32_t, GlobalEnum::ActorDir>(this, &ActorCtrl::OnChangeActorSkin));
}

void ActorCtrl::OnDestroy() {
    m_Events.ReleaseAll();
}

void ActorCtrl::OnInit(int actorId_Right, int actorId_Left) {
    gameObject()->SetActive(true);
    // Comes before the skins: ResetPos places the art for a side that may not be set yet, and the
    // cat's OnInit places it again for the right one.
    ResetPos();
    OnChangeActorSkin(actorId_Right, GlobalEnum::ActorDir::Right);
    OnChangeActorSkin(actorId_Left, GlobalEnum::ActorDir::Left);
}

void ActorCtrl::ResetPos() {
    if (m_CurActor_Right)
        m_CurActor_Right->ResetPos(RebornPos_Right);
    if (m_CurActor_Left)
        m_CurActor_Left->ResetPos(RebornPos_Left);
}

void ActorCtrl::OnChangeActorSkin(int arg1, GlobalEnum::ActorDir arg2) {
    if (arg2 == GlobalEnum::ActorDir::Right) {
        if (m_CurActor_Right)
            m_CurActor_Right->OnInit(arg1, arg2, m_RightArray);
    } else if (m_CurActor_Left) {
        m_CurActor_Left->OnInit(arg1, arg2, m_LeftArray);
    }
}

void ActorCtrl::Update() {
    Drag();
}

engine::Vector3 ActorCtrl::ToWorld(engine::Vector2 screen) const {
    // A camera set in the scene takes precedence over the engine's main camera.
    const engine::Camera* cam = MainCamera ? MainCamera : engine::Camera::main();
    if (!cam) {
        engine::LogError("ActorCtrl: no camera to place touches; set MainCamera in the game scene");
        return {};
    }
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0});
}

void ActorCtrl::Drag() {
    const auto& touches = engine::Input::Touches();
    if (touches.empty() || touches.size() > 2)
        return;
    const GameRoot* root = GameRoot::Instance();
    const bool running = root && root->GameBegin;
    for (const engine::Touch& touch : touches) {
        // During a run, one touch over the UI ends the whole method, so the other finger does not
        // steer in this frame either.
        if (running && OverUi(touch))
            return;
        if (touch.phase != engine::TouchPhase::Began)
            continue;
        const engine::Vector3 world = ToWorld(touch.position);
        Tools::Debug(GlobalEnum::DebugColor::Red, "=======touch.phase == TouchPhase.Began=======");
        // The middle, x = 0, belongs to the left. The landing point is stored so that the first
        // steering step has a position to compare with, and the side's slide time starts again
        // from 0.
        if (world.x <= 0) {
            m_LeftTouchIndex = touch.fingerId;
            if (m_CurActor_Left)
                m_CurActor_Left->m_LastMousePos = world;
            m_MouseDownTimeLeft = 0;
        } else {
            m_RightTouchIndex = touch.fingerId;
            if (m_CurActor_Right)
                m_CurActor_Right->m_LastMousePos = world;
            m_MouseDownTimeRight = 0;
        }
    }
    const float dt = engine::Time::DeltaTime();
    for (const engine::Touch& touch : touches) {
        if (OverUi(touch))
            return;
        if (touch.phase == engine::TouchPhase::Moved) {
            Tools::Debug(GlobalEnum::DebugColor::Red,
                         "=======touch.phase == TouchPhase.Moved=======");
            const engine::Vector3 world = ToWorld(touch.position);
            // Measured per frame and in either direction: a change of -3 pixels counts, one of 1.5
            // does not.
            const bool slid = std::fabs(touch.deltaPosition.x) >= kMinSlidePixels;
            if (touch.fingerId == m_LeftTouchIndex) {
                // Time adds up only in frames where the finger moved. With an interval of 0.05 s
                // and frames of 0.02 s, the third such frame is the first that can steer.
                m_MouseDownTimeLeft += dt;
                if (m_MouseDownTimeLeft >= m_TimeInterval && slid && m_CurActor_Left)
                    m_CurActor_Left->Mobile_Move(world);
            }
            if (touch.fingerId == m_RightTouchIndex) {
                m_MouseDownTimeRight += dt;
                if (m_MouseDownTimeRight >= m_TimeInterval && slid && m_CurActor_Right)
                    m_CurActor_Right->Mobile_Move(world);
            }
        } else if (touch.phase == engine::TouchPhase::Ended ||
                   touch.phase == engine::TouchPhase::Canceled) {
            // -1 stands for no finger. If the old id stayed, a later touch with the same id on the
            // other side would match both tests above and steer both cats.
            if (touch.fingerId == m_LeftTouchIndex)
                m_LeftTouchIndex = -1;
            if (touch.fingerId == m_RightTouchIndex)
                m_RightTouchIndex = -1;
        }
    }
}

}  // namespace DemoLogic
