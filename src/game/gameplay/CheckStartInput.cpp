#include "gameplay/CheckStartInput.h"

#include "core/EventManager.h"
#include "data/NetworkManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "gameplay/GameDataMgr.h"
#include "screens/NetworkError/NetworkErrorPanel.h"
#include "sdk/OrvaneADManager.h"
#include "ui/RectTransform.h"
#include "ui/UiTween.h"

namespace DemoLogic {
namespace {

// One gesture starts at most one run: once it fired, the two fingers must
// lift before any start widget (this one, or the next screen's) fires again,
// so a song that fails to load is not retried while the thumbs are still down.
// The world's: a new one starts with the gesture unspent.
struct GestureState {
    bool spent = false;
};

bool& GestureSpent() {
    return engine::Scene::Current().State<GestureState>().spent;
}

bool TwoFingersDown() {
    const auto& touches = engine::Input::Touches();
    if (touches.size() != 2)
        return false;
    for (const auto& t : touches)
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled)
            return false;
    return true;
}

// The pictures cross: the left one travels from -50 to 100 and the right one from 50 to -100, then
// both go back.
const engine::Vector2 kLeftStart{-50, -100};
const engine::Vector2 kRightStart{50, -100};
constexpr float kHintSeconds = 1.236f;

}  // namespace

void CheckStartInput::ResetPictures() {
    if (Image_Lf) {
        // A tween still running would overwrite the position set next.
        engine::Tween::Kill(Image_Lf);
        Image_Lf->SetAnchoredPosition(kLeftStart);
    }
    if (Image_Rt) {
        engine::Tween::Kill(Image_Rt);
        Image_Rt->SetAnchoredPosition(kRightStart);
    }
}

void CheckStartInput::OnEnable() {
    m_IsTriggered = false;
    if (!TwoFingersDown())
        GestureSpent() = false;
    ResetPictures();
    if (!Image_Lf || !Image_Rt)
        return;
    m_Sequence = engine::Tween::NewSequence();
    m_Sequence->Append(
        engine::UiTween::AnchorPosX(Image_Lf, 100, kHintSeconds)->SetEase(engine::Ease::InOutQuad));
    m_Sequence->Join(engine::UiTween::AnchorPosX(Image_Rt, -100, kHintSeconds)
                         ->SetEase(engine::Ease::InOutQuad));
    m_Sequence->SetEase(engine::Ease::Linear)->SetLoops(-1, engine::LoopType::Yoyo);
}

void CheckStartInput::OnDisable() {
    if (m_Sequence)
        m_Sequence->Kill();
    m_Sequence.reset();
    ResetPictures();
}

void CheckStartInput::Update() {
    if (!TwoFingersDown()) {
        GestureSpent() = false;
        return;
    }
    const auto& touches = engine::Input::Touches();
    if (!GestureSpent() && touches[0].phase == engine::TouchPhase::Moved &&
        touches[1].phase == engine::TouchPhase::Moved)
        StartInput();
}

void CheckStartInput::StartInput() {
    if (m_IsTriggered)
        return;
    m_IsTriggered = true;
    GestureSpent() = TwoFingersDown();
    if (CheckStartType == 0) {
        EventManager::OnStartGesture.BroadCastEvent();
        return;
    }
    NetworkManager::Instance()->OnLogEvent(
        LogEvent, {{"song_id", GameDataMgr::Instance()->CurPlayMusicData().id}});
    OrvaneSDK::OrvaneADManager* ads = OrvaneSDK::OrvaneADManager::instance();
    if (!ads || !ads->IsAvailableRewardVideo(AdScenes)) {
        // Nothing was shown: the player may try again once an ad is ready.
        m_IsTriggered = false;
        OpenNetworkErrorPanel();
        return;
    }
    if (RewardVideoStartAction)
        RewardVideoStartAction();
    ads->onRewardComplete = RewardFinishAction;
    // An ad closed early gives nothing, and the offer can be taken again.
    const engine::Ref<CheckStartInput> self(this);
    ads->onRewardClose = engine::Action<>([self, fail = RewardFailAction] {
        if (CheckStartInput* input = self.Get())
            input->m_IsTriggered = false;
        if (fail)
            fail();
    });
    ads->ShowRewardVideo(AdScenes);
}

void CheckStartInput::OpenNetworkErrorPanel() {
    engine::Log("CheckStartInput: no rewarded advertisement ready for '" + AdScenes + "'");
    NetworkErrorPanel::Show();
}

}  // namespace DemoLogic
