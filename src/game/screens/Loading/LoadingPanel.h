#pragma once
// The start-up loading screen: a progress bar and an animated "Loading" line
// over the content loading. It loads nothing itself: the opener's open action
// starts the work, the work reports progress on the event bus, and the screen
// closes itself (running the close action) when the work reports its end.

#include <string>

#include "engine/Action.h"
#include "tween/Tween.h"
#include "ui/Graphic.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"

namespace DemoLogic {

class LoadingPanelParm : public UIOpenParameterBase {
  public:
    /// Either may be null.
    LoadingPanelParm(engine::Action<> openAction, engine::Action<> closeAction)
        : OpenAction(std::move(openAction)), CloseAction(std::move(closeAction)) {}

    /// Runs as soon as the screen has opened.
    engine::Action<> OpenAction;
    /// Runs when the screen closes.
    engine::Action<> CloseAction;
};

class LoadingPanelCtrl : public UIBasePanelCtrl {
  public:
    /// "Loading", the dots and the percentage.
    engine::Text* ProgressNum = nullptr;
    /// The bar; its width grows from 0 to LoadingPanel::kBarWidth.
    engine::Image* ProgressImage = nullptr;

    void BindWidgets(WidgetBinder& b) override {
        b.Bind("ProgressNum", ProgressNum);
        b.Bind("ProgressBack/ProgressImage", ProgressImage);
    }
};

class LoadingPanel : public UIPanel<LoadingPanelCtrl> {
  public:
    /// Canvas units of the full bar, and its height.
    static constexpr float kBarWidth = 924;
    static constexpr float kBarHeight = 20;
    /// Seconds the bar takes to reach a new progress, and to fill on the end.
    static constexpr float kProgressSeconds = 1.236f;
    static constexpr float kFinishSeconds = 0.5f;
    /// Seconds between two steps of the dots.
    static constexpr float kDotSeconds = 0.1f;

    explicit LoadingPanel(ParamPtr param);

    /// "45.00%" for 0.45.
    static std::string FormatProgress(float progressNum);

    void Close(engine::Action<> callBack = {}) override;

    float ProgressNum() const { return m_ProgressNum; }
    const std::string& ProgressText() const { return m_ProgressText; }

  protected:
    void OnOpen(const ParamPtr& param) override;

  private:
    void OnLoadProgressNotity(float progressNum);
    void OnLoadingFinishNotity();
    void UpdateLoading();
    void TweenBar(float width, float seconds, engine::Action<> onComplete);

    std::shared_ptr<LoadingPanelParm> m_Param;
    float m_ProgressNum = 0;
    std::string m_ProgressText;
    int m_StrMaxLength = 6;
    int m_StrIndex = 0;
    /// The bar's running tween: a newer progress replaces it.
    engine::TweenPtr m_BarTween;
};

}  // namespace DemoLogic
