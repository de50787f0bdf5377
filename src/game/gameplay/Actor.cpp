/*
 * Moves one cat sideways within its bounds, keeps its art and effects in place, and answers game
 * events with skeleton animations. OnInit supplies side, bounds and skeleton; before it,
 * Mobile_Move does nothing and the animation reactions return early. Idle1 loops on the base
 * track, while the events play on the overlay track and replace each other there. The random idle
 * loop reschedules itself through TimeMgr for as long as m_IsPlayIdle is set and no run has begun.
 */
#include "gameplay/Actor.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/TimeMgr.h"
#include "core/Tools.h"
#include "engine/Time.h"
#include "gameplay/EntityCtrl.h"
#include "gameplay/GameDataMgr.h"
#include "gameplay/GameRoot.h"
#include "gameplay/MusicBar.h"
#include "gameplay/SpineAnimMgr.h"
#include "render/ParticleSystem.h"
#include "skeleton/SkeletonAnimation.h"
#include "tween/Tween.h"

namespace DemoLogic {
namespace {

/// World units the art sits inward of the cat's place.
constexpr float kArtInset = 0.65f;

using Anim = GlobalEnum::SpineAnimType;
constexpr int kBase = static_cast<int>(GlobalEnum::SpineAnimTrack::Zero);
constexpr int kOverlay = static_cast<int>(GlobalEnum::SpineAnimTrack::One);

// Gives 0 when the skeleton, its state or a current entry is missing, so the caller can add to the
// result without a check.
float CurrentDuration(engine::SkeletonAnimation* anim, int track) {
    engine::AnimationState* state = anim ? anim->GetAnimationState() : nullptr;
    auto entry = state ? state->GetCurrent(track) : nullptr;
    return entry ? entry->Duration() : 0.0f;
}

}  // namespace

void Actor::Start() {
    EnsureStarEat();
}

// Each connection goes into m_Events, which lets OnDisable drop them together and keeps a later
// enable from subscribing twice.
void Actor::OnEnable() {
    m_Events += EventManager::OnTouchNote.Connect(
        engine::Action<int32_t, GlobalEnum::NoteType>(this, &Actor::OnTouchNote));
    m_Events += EventManager::OnNoteDrop.Connect(engine::Action<>(this, &Actor::OnNoteDrop));
    m_Events += EventManager::OnGameEnd.Connect(engine::Action<bool>(this, &Actor::OnGameEnd));
    m_Events += EventManager::ShowNextMusic.Connect(engine::Action<>(this, &Actor::ShowNextMusic));
    m_Events += EventManager::ShowCoinNote.Connect(engine::Action<>(this, &Actor::ShowCoinNote));
    m_Events += EventManager::OnGetCoin.Connect(engine::Action<>(this, &Actor::OnGetCoin));
    m_Events += EventManager::OnBackHomePlaySpine.Connect(
        engine::Action<>(this, &Actor::OnBackHomePlaySpine));
    m_Events +=
        EventManager::OnGameStart.Connect(engine::Action<int32_t>(this, &Actor::OnGameStart));
    m_Events += EventManager::OnRevive.Connect(engine::Action<>(this, &Actor::OnRevive));
    m_Events +=
        EventManager::OnChangeFoodSkin.Connect(engine::Action<>(this, &Actor::OnChangeFoodSkin));
}

void Actor::OnDisable() {
    m_Events.ReleaseAll();
}

void Actor::EnsureStarEat() {
    // The effect is created once, then hidden until a star is eaten. OnTouchNote calls this too,
    // in case the effect does not exist by then.
    if (m_SpineStarEat || !m_StarEatFx)
        return;
    m_SpineStarEat = engine::Ref<engine::SkeletonAnimation>(
        SpineAnimMgr::Instance()->OnCreateAnim3D(kStarEatFxId, m_StarEatFx, "Entity"));
    HideStarEat();
}

void Actor::HideStarEat() {
    if (m_SpineStarEat)
        m_SpineStarEat->gameObject()->SetActive(false);
}

// Runs again at each skin change, so the idle task left by the previous skin is dropped first. The
// skeleton, its mirroring and the food colour are then set up anew.
void Actor::OnInit(int _id, GlobalEnum::ActorDir _dir, const std::array<float, 3>& _Bouns) {
    if (TimeMgr* timers = TimeMgr::Instance())
        timers->RemoveTask(engine::Action<>(this, &Actor::PlayIdleAnim));
    m_Bouns = _Bouns;
    m_HasBounds = true;
    m_Dir = _dir;
    m_ActorId = _id;
    // The glide home placed the art before the side was known.
    PlaceArt(transform()->localScale().x);
    SpineAnimMgr* spine = SpineAnimMgr::Instance();
    m_SpineActor = engine::Ref<engine::SkeletonAnimation>(
        m_Actor ? spine->OnCreateAnim3D(_id, m_Actor, "Actor") : nullptr);
    if (m_SpineActor)
        spine->OnPlayAnim3D(m_SpineActor.Get(), Anim::Idle1, kBase, true);
    m_IsPlayIdle = true;
    PlayIdleAnim();
    if (m_SpineActor) {
        engine::Transform* t = m_SpineActor->transform();
        engine::Vector3 s = t->localScale();
        s.x = _dir == GlobalEnum::ActorDir::Right ? -1.0f : 1.0f;
        t->SetLocalScale(s);
    }
    OnChangeFoodSkin();
    // Mobile_Move takes y and z from this position, so steering changes only x.
    m_PlayerNewPos = transform()->position();
}

void Actor::Mobile_Move(engine::Vector3 mousePos) {
    if (!m_HasBounds)
        return;
    // Only the finger's direction counts, not how far it went: a speed of 10 and a frame of 0.02 s
    // move the cat by 0.2. No difference in x counts as left.
    const float d = mousePos.x - m_LastMousePos.x > 0 ? 1.0f : -1.0f;
    engine::Transform* t = transform();
    const float step = d * GameDataMgr::Instance()->ActorMoveSpeed() * engine::Time::DeltaTime();
    // m_Bouns[0] must not be above m_Bouns[2], as std::clamp requires. The middle element is not
    // read here.
    const float x = std::clamp(t->position().x + step, m_Bouns[0], m_Bouns[2]);
    t->SetPosition({x, m_PlayerNewPos.y, m_PlayerNewPos.z});
    engine::Vector3 s = t->localScale();
    // The right cat's skeleton is already mirrored by OnInit, so its sign is turned round here.
    // Running right, the left cat has 1 times 1 and the right cat -1 times -1, and both face the
    // same way.
    s.x = m_Dir == GlobalEnum::ActorDir::Left ? d : -d;
    t->SetLocalScale(s);
    PlaceArt(s.x);
    m_LastMousePos = mousePos;
}

void Actor::PlaceArt(float facing) {
    // The art (and its effects) sits a little inward of the cat's place, so a
    // cat at its outer limit is still wholly on the screen; the place itself,
    // which eats, keeps its bounds. Local x flips with the facing, hence `facing`.
    const float inward = m_Dir == GlobalEnum::ActorDir::Left ? kArtInset : -kArtInset;
    // For the left cat, a facing of 1 gives a local x of 0.65; a facing of -1 gives -0.65, which
    // the flipped parent scale turns back into an inward 0.65.
    const auto place = [&](engine::Transform* part) {
        if (!part)
            return;
        const engine::Vector3 p = part->localPosition();
        part->SetLocalPosition({inward * facing, p.y, p.z});
    };
    place(m_Actor);
    place(m_StarEatFx);
    place(m_EatFx ? m_EatFx->transform() : nullptr);
}

void Actor::ResetPos(engine::Vector3 pos) {
    transform()->SetLocalScale({1, 1, 1});
    // Must match the scale just set, or art placed for a facing of -1 would end up on the outer
    // side.
    PlaceArt(1);
    engine::Tween::Move(transform(), pos, 0.2f);
}

void Actor::Play(GlobalEnum::SpineAnimType type, bool loop, engine::Action<> done) {
    SpineAnimMgr::Instance()->OnPlayAnim3D(m_SpineActor.Get(), type, kOverlay, loop,
                                           std::move(done));
}

void Actor::PlayStopLoop() {
    if (m_SpineActor)
        Play(Anim::Stop, true);
}

void Actor::PlayIdleAnim() {
    if (!m_SpineActor)
        return;
    TimeMgr* timers = TimeMgr::Instance();
    const engine::Action<> again(this, &Actor::PlayIdleAnim);
    const GameRoot* root = GameRoot::Instance();
    // The loop ends here: the pending task is removed and no new one is added. OnBackHomePlaySpine
    // starts it again.
    if ((root && root->GameBegin) || !m_IsPlayIdle) {
        timers->RemoveTask(again);
        return;
    }
    const Anim idle = Tools::SysRandom(0, 2) == 0 ? Anim::Idle2 : Anim::Idle3;
    Play(idle, false);
    // One pending idle task per cat, however often the loop is restarted.
    timers->RemoveTask(again);
    // The duration is read after Play so that it belongs to the idle just started. An idle of 2 s
    // puts the next one 5 s away.
    timers->AddTask(CurrentDuration(m_SpineActor.Get(), kOverlay) + 3.0f, false, again, false);
}

void Actor::OnTouchNote(int track, GlobalEnum::NoteType _type) {
    // Both cats receive each touched note; only the one that eats from this lane reacts.
    if (MusicBar::LaneOf(track).eater != m_Dir || !m_SpineActor)
        return;
    Anim anim = Anim::Idle1;
    switch (_type) {
        case GlobalEnum::NoteType::Normal:
        case GlobalEnum::NoteType::Stress:
        case GlobalEnum::NoteType::Star:
            anim = Anim::Eat1;
            break;
        case GlobalEnum::NoteType::Long:
            anim = Anim::Eat2;
            break;
        // These kinds keep the Idle1 chosen above. Without a default case, a compiler that warns
        // about unhandled enumerators will point here when a kind is added.
        case GlobalEnum::NoteType::End:
        case GlobalEnum::NoteType::Coin:
        case GlobalEnum::NoteType::CoinRain:
            break;
    }
    Play(anim, false, engine::Action<>(this, &Actor::PlayStopLoop));
    // A star shows its own skeleton effect in place of the particles, and the callback hides it
    // again when the animation is over.
    if (_type == GlobalEnum::NoteType::Star) {
        EnsureStarEat();
        if (m_SpineStarEat) {
            m_SpineStarEat->gameObject()->SetActive(true);
            SpineAnimMgr::Instance()->OnPlayAnim3D(m_SpineStarEat.Get(), Anim::Eat1, kBase, false,
                                                   engine::Action<>(this, &Actor::HideStarEat));
        }
    } else if (m_EatFx) {
        m_EatFx->Play();
    }
}

void Actor::OnNoteDrop() {
    if (!m_SpineActor)
        return;
    // Cleared so that an idle task still waiting in TimeMgr ends the loop when it fires, instead
    // of replacing the failure animation.
    m_IsPlayIdle = false;
    Play(Anim::GameFailure, true);
}

void Actor::OnGameEnd(bool _isFinish) {
    if (!m_SpineActor)
        return;
    m_IsPlayIdle = false;
    Play(_isFinish ? Anim::GameVictory : Anim::GameFailure1, true);
}

void Actor::ShowNextMusic() {
    if (!m_SpineActor)
        return;
    // Called to clear the idle flag; the Idle1 it starts is replaced at once by the victory loop
    // on the same track.
    OnGameStart(0);
    Play(Anim::GameVictory1, true);
}

void Actor::ShowCoinNote() {
    if (!m_SpineActor)
        return;
    engine::AnimationState* state = m_SpineActor->GetAnimationState();
    auto current = state ? state->GetCurrent(kOverlay) : nullptr;
    // Sparkle is already looping, and playing it again would restart it from the beginning.
    if (current && current->AnimationName() == GlobalEnum::Name(Anim::Sparkle))
        return;
    Play(Anim::Sparkle, true);
}

void Actor::OnGetCoin() {
    if (m_SpineActor)
        Play(Anim::Gold, false);
}

void Actor::OnBackHomePlaySpine() {
    if (!m_SpineActor)
        return;
    // Must be set before the call, since PlayIdleAnim gives up while the flag is clear. It also
    // gives up while GameBegin is still set.
    m_IsPlayIdle = true;
    PlayIdleAnim();
}

void Actor::OnGameStart(int /*state*/) {
    if (!m_SpineActor)
        return;
    m_IsPlayIdle = false;
    Play(Anim::Idle1, true);
}

void Actor::OnRevive() {
    // Replaces the failure loop that OnNoteDrop left on the overlay track with a looping Idle1.
    OnGameStart(0);
}

void Actor::OnChangeFoodSkin() {
    const FoodSkinObjData* skin = EntityCtrl::CurFoodSkin();
    if (!m_EatFx || !skin)
        return;
    // Without a current skin the old colour stays. Otherwise the effect is stopped here, and the
    // next note that is not a star plays it in the new colour.
    m_EatFx->startColor = skin->EatColor;
    m_EatFx->Stop();
}

}  // namespace DemoLogic
