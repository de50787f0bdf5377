#pragma once
// The developer overlay opened from the settings screen's hidden entries: the
// frame-rate report of the game root, once a second, and four inputs that
// tune the run state while the game runs. Drawn above every other panel.

#include <optional>
#include <string>

#include "ui/Graphic.h"
#include "ui/UIBasePanel.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/Widgets.h"

namespace DemoLogic {

class DebugPanelCtrl : public UIBasePanelCtrl {
  public:
    engine::Text* Text_Fps = nullptr;
    /// The cats' steering speed (world units per second).
    engine::InputField* ActorSpeedInputField = nullptr;
    engine::InputField* ActorMaxDirectionLimitInputField = nullptr;
    engine::InputField* ActorMinDirectionLimitInputField = nullptr;
    /// The notes' fall-speed factor.
    engine::InputField* OffsetSpeedInputField = nullptr;

    void BindWidgets(WidgetBinder& b) override;
};

class DebugPanel : public UIPanel<DebugPanelCtrl> {
  public:
    explicit DebugPanel(ParamPtr param);

    /// Closes the overlay and detaches the inputs.
    void Close(engine::Action<> callBack = {}) override;
    /// The back key closes the overlay, not the screen under it.
    bool OnBackKey() override;

    /// Shows the frame-rate report.
    void OnShowFps(std::string fps);
    void OnCloseFps();
    void OnActorSpeedInputField(std::string arg0);
    void OnActorMaxDirectionLimitInputField(std::string arg0);
    void OnActorMinDirectionLimitInputField(std::string arg0);
    void OnOffsetSpeedInputField(std::string arg0);

    /// A finite decimal number written with a point ("12.5", "-3", " 0.05 "),
    /// whatever the machine's locale; none for anything else (empty, a letter,
    /// a comma, "nan", "inf", out of range).
    static std::optional<float> ParseNumber(const std::string& text);

    DebugPanelCtrl* CtrlView() const { return m_Ctrl; }

  protected:
    void OnBeforeOpen(const ParamPtr& param) override;
    /// Subscribes on the first open only (not when opened again while open).
    void OnOpen(const ParamPtr& param) override;
    void RemoveListeners() override;

  private:
    void ListenInputs(bool listen);
    /// The inputs show the values in force.
    void ShowValues();

    bool m_WasOpen = false;
};

/// Six empty operations to bind to test buttons in a template.
class DebugBtn : public engine::Cloneable<DebugBtn> {
  public:
    void Test1() {}
    void Test2() {}
    void Test3() {}
    void Test4() {}
    void Test5() {}
    void Test6() {}
};

}  // namespace DemoLogic
