#pragma once
// The song-loading pop-up: covers the loading of one song's chart and audio.
// The opener's open action starts the work; the work sends progress
// increments (OnLoadingMusicProgressAddNotity) and the pop-up closes itself,
// running the close action, once they add up to 1.

#include <string>

#include "engine/Action.h"
#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/Graphic.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"

namespace DemoLogic {

class LoadingMusicPanelParm : public UIOpenParameterBase {
  public:
    /// Either action may be null.
    LoadingMusicPanelParm(std::string musicName, engine::Action<> openAction,
                          engine::Action<> closeAction)
        : OpenAction(std::move(openAction)),
          CloseAction(std::move(closeAction)),
          MusicName(std::move(musicName)) {}

    engine::Action<> OpenAction;
    /// Runs as the pop-up starts to shrink away.
    engine::Action<> CloseAction;
    /// Shown on the pop-up.
    std::string MusicName;
};

class LoadingMusicPanelCtrl : public UIBasePanelCtrl {
  public:
    engine::Text* ProgressNumText = nullptr;
    engine::Text* MusicNameText = nullptr;
    /// A filled image.
    engine::Image* ProgressBarImage = nullptr;
    /// The pop-up body that pops in and out.
    engine::RectTransform* Rect_Panel = nullptr;

    void BindWidgets(WidgetBinder& b) override {
        b.Bind("Rect_Panel/ProgressNumText", ProgressNumText);
        b.Bind("Rect_Panel/MusicNameText", MusicNameText);
        b.Bind("Rect_Panel/ProgressBack/ProgressBarImage", ProgressBarImage);
        b.Bind("Rect_Panel", Rect_Panel);
    }
};

class LoadingMusicPanel : public UIPanel<LoadingMusicPanelCtrl> {
  public:
    /// Seconds of the pop-in and the shrink, and of the bar's last fill.
    static constexpr float kPopSeconds = 0.3f;
    static constexpr float kFillSeconds = 0.5f;

    explicit LoadingMusicPanel(ParamPtr param);

    /// Opens the pop-up over the loading of `musicName`: `openAction` starts
    /// the loading, `closeAction` continues once it is in.
    static LoadingMusicPanel* Show(const std::string& musicName, engine::Action<> openAction,
                                   engine::Action<> closeAction);

    /// Shows "99%", fills the bar, shrinks the pop-up and then hides it;
    /// `callBack` runs once it is hidden.
    void Close(engine::Action<> callBack = {}) override;

    float ProgressNum() const { return m_ProgressNum; }
    /// The body's natural scale (zero until first measured).
    engine::Vector3 NaturalScale() const { return vec; }

  protected:
    void OnOpen(const ParamPtr& param) override;

  private:
    void OnLoadingMusicProgressAddNotity(float progressAddNum);

    std::shared_ptr<LoadingMusicPanelParm> m_Param;
    float m_ProgressNum = 0;
    engine::Vector3 vec{0, 0, 0};
    /// The closing animation; set while it runs.
    engine::SequencePtr m_Closing;
};

}  // namespace DemoLogic
