/*
 * Shows start-up progress that other code reports on the event bus. Each report starts a tween of
 * the bar toward its new width and stores the percentage text, which a repeating timer task writes
 * to the label together with the moving dots. The finish event fills the bar and closes the screen
 * from that tween's completion. The ad banner and the timer task last from OnOpen to Close.
 */
#include "screens/Loading/LoadingPanel.h"

#include <cstdio>

#include "core/EventManager.h"
#include "core/TimeMgr.h"
#include "core/Tools.h"
#include "core/UIConst.h"
#include "sdk/OrvaneADManager.h"
#include "ui/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/UiTween.h"

namespace DemoLogic {

LoadingPanel::LoadingPanel(ParamPtr param) : UIPanel(UIConst::LoadingPanel, std::move(param)) {}

std::string LoadingPanel::FormatProgress(float progressNum) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(progressNum) * 100.0);
    return buf;
}

void LoadingPanel::OnOpen(const ParamPtr& param) {
    m_Param = std::dynamic_pointer_cast<LoadingPanelParm>(param);
    m_ProgressNum = 0;
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->ShowBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===ShowBannerView===LoadingPanel===OnOpen===");
    m_Ctrl->AutoRelease(EventManager::OnLoadProgressNotity.Subscribe(
        engine::Action<float>(this, &LoadingPanel::OnLoadProgressNotity)));
    m_Ctrl->AutoRelease(EventManager::OnLoadingFinishNotity.Subscribe(
        engine::Action<>(this, &LoadingPanel::OnLoadingFinishNotity)));
    if (m_BarTween)
        m_BarTween->Kill();
    if (auto* bar = engine::RectTransform::Of(m_Ctrl->ProgressImage))
        bar->SetSizeDelta({0, kBarHeight});
    // An open of the open screen must not tick the dots twice as fast.
    const engine::Action<> tick(this, &LoadingPanel::UpdateLoading);
    if (TimeMgr* timer = TimeMgr::Instance(); timer && !timer->ContainsTask(tick))
        timer->AddTask(kDotSeconds, true, tick, false);
    // Runs after the subscriptions, so that work which reports at once is heard.
    if (m_Param)
        Tools::Notify(m_Param->OpenAction);
}

// Changes the width only, at a fixed height. `onComplete` is attached to the tween, so it needs a
// bar to run.
void LoadingPanel::TweenBar(float width, float seconds, engine::Action<> onComplete) {
    auto* bar = m_Ctrl ? engine::RectTransform::Of(m_Ctrl->ProgressImage) : nullptr;
    if (!bar)
        return;
    if (m_BarTween)
        m_BarTween->Kill();
    auto tween = engine::UiTween::SizeDelta(bar, {width, kBarHeight}, seconds);
    if (onComplete)
        tween->OnComplete(std::move(onComplete));
    m_BarTween = tween;
}

void LoadingPanel::OnLoadProgressNotity(float progressNum) {
    m_ProgressNum = progressNum;
    m_ProgressText = FormatProgress(progressNum);
    // Progress is a total here, not an increment: 0.45 gives a width of 0.45 * 924 = 415.8.
    TweenBar(progressNum * kBarWidth, kProgressSeconds, nullptr);
}

void LoadingPanel::OnLoadingFinishNotity() {
    TweenBar(kBarWidth, kFinishSeconds, engine::Action<>([this] { Close(); }));
}

void LoadingPanel::UpdateLoading() {
    // The index runs from 0 to 6 and wraps, so the label shows 1 to 7 dots: at 6 the next step
    // would be 7, which is past the maximum, and it restarts at 0 with one dot.
    m_StrIndex = m_StrIndex + 1 > m_StrMaxLength ? 0 : m_StrIndex + 1;
    if (m_Ctrl && m_Ctrl->ProgressNum)
        m_Ctrl->ProgressNum->text =
            "Loading" + std::string(static_cast<size_t>(m_StrIndex + 1), '.') + m_ProgressText;
}

void LoadingPanel::Close(engine::Action<> callBack) {
    // Read before the base close can change the answer. A Close of a screen that is not open only
    // goes to the base; the banner, the close action and the timer are left alone.
    const bool wasOpen =
        PanelRoot() && UIManager::Instance() && UIManager::Instance()->IsOpen(this);
    UIBasePanel::Close(std::move(callBack));
    if (!wasOpen)
        return;
    if (auto* ads = OrvaneSDK::OrvaneADManager::instance())
        ads->HideBannerView();
    Tools::Debug(GlobalEnum::DebugColor::Red, "===HideBannerView===LoadingPanel===Close===");
    if (m_Param)
        Tools::Notify(m_Param->CloseAction);
    // The task is looked up by an action rebuilt from the same object and method, as in OnOpen; a
    // lambda there could not be named again here.
    if (TimeMgr* timer = TimeMgr::Instance())
        timer->RemoveTask(engine::Action<>(this, &LoadingPanel::UpdateLoading));
}

}  // namespace DemoLogic
