#pragma once
// A screen of the game: owns one root object made from the template
// resources/UI/<name>.json, with a UIBasePanelCtrl (subclass) on it.
//
// Life: constructed (template loading) -> loaded (root under the open root,
// OnInit done) -> open (active, layer "UI2D", stacked unless show-top) ->
// closed (inactive, layer "DisUI", under the closed root, subscriptions
// released) -> open again, reusing the same root. Panels are never destroyed
// while the manager lives.

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/Connection.h"
#include "engine/Object.h"
#include "tween/Tween.h"
#include "ui/Graphic.h"
#include "ui/UIBasePanelCtrl.h"
#include "ui/UIEvent.h"
#include "ui/UIOpenParameterBase.h"
#include "ui/UIWidgets.h"

namespace engine {
class Template;
}

namespace DemoLogic {

class UIManager;

class UIBasePanel {
  public:
    using ParamPtr = std::shared_ptr<UIOpenParameterBase>;

    /// Starts the asynchronous load of the template at address `UIName`.
    UIBasePanel(std::string UIName, ParamPtr param);
    virtual ~UIBasePanel();
    UIBasePanel(const UIBasePanel&) = delete;
    UIBasePanel& operator=(const UIBasePanel&) = delete;

    /// Opens the panel: OnOpen runs only once the root exists (before that
    /// the panel opens by itself when its template has loaded).
    void Open(ParamPtr param);
    /// Closes the panel; `callBack` runs once it is hidden. An always-show
    /// panel ignores the call (and the callback); a panel without a root only
    /// runs the callback.
    virtual void Close(engine::Action<> callBack = {});

    /// The root; null until the template has loaded.
    engine::GameObject* PanelRoot() const { return mPanelRoot.Get(); }
    engine::Transform* PanelTransform() const;
    UIBasePanelCtrl* CtrlBase() const { return mCtrlBase.Get(); }
    const std::string& UIName() const { return mUiname; }
    bool IsPreOpen() const { return mIsPreOpen; }
    const ParamPtr& OpenParam() const { return mOpenParam; }

    /// The panel is one the UI manager has open.
    bool IsOpen() const;
    /// The controller's m_Mask.
    bool Mask() const;
    /// The controller's m_AlwaysShow (true: the panel cannot be closed).
    bool IsClose() const;
    /// The controller canvas's sorting order (0 without a root).
    int SortingOrder() const;
    /// The controller canvas's height in screen pixels (0 without a root).
    float CanvasHeight() const;

    /// Called after a pre-load; cleared after a normal first open.
    engine::Action<> PreOpenAction;

  protected:
    /// Canvas set-up once the root exists.
    virtual void OnInit();
    /// Runs before the base part of opening, also without a controller.
    virtual void OnBeforeOpen(const ParamPtr& /*param*/) {}
    /// The panel's own part of opening, after the base part (which Open runs,
    /// and which does nothing when the panel is open already); with a typed
    /// controller (UIPanel) only when the controller is one. It runs again
    /// when an open panel is opened again.
    virtual void OnOpen(const ParamPtr& /*param*/) {}
    /// Hides a freshly loaded pre-load panel.
    virtual void PreOnOpen();
    /// A hook run on every open and close.
    virtual void ResetPanel() {}

  public:
    /// The back key (Esc on the desktop) while this panel is the top one:
    /// do what its close or back button does and return true, or return
    /// false to let the key through (the default).
    virtual bool OnBackKey() { return false; }
    /// A gamepad's A: presses what the panel offers first (Next, OK, Claim);
    /// false when it offers nothing.
    virtual bool OnPressKey() { return false; }
    /// A gamepad's Start: pauses or resumes a run; false elsewhere.
    virtual bool OnPauseKey() { return false; }

  protected:
    virtual void InitOpenTween();
    virtual void InitCloseTween();
    virtual void OnPreClose();
    /// Removes the panel's widget listeners; Close runs it before the close
    /// callback, which may open this panel again and add them anew.
    virtual void RemoveListeners() {}
    /// For a Close that comes while the panel is already on its way out (a
    /// pop-up shrinking away): `callBack` runs once the panel is hidden, after
    /// those of the earlier Close calls. An open that cancels the close drops it.
    void AwaitClose(engine::Action<> callBack);
    /// Widget listeners connected on open; Close releases them with RemoveListeners.
    engine::ConnectionList m_Listeners;

    /// One button and the method of panel P its clicks call.
    template <class P>
    using ClickHandler = std::pair<UIButton*, void (P::*)(engine::PointerEventData*)>;
    /// With `listen`, connects the click handler of each button (buttons the
    /// template lacks are skipped); without, releases every pointer listener
    /// the panel connected with ListenClicks and ListenPointer.
    template <class P>
    static void ListenClicks(P* panel, std::initializer_list<ClickHandler<P>> buttons,
                             bool listen) {
        if (!listen) {
            panel->m_PointerListeners.ReleaseAll();
            return;
        }
        for (const auto& [button, handler] : buttons)
            if (button)
                panel->ListenPointer(button->gameObject(), engine::EventTriggerType::PointerClick,
                                     UIEvent::Notify(panel, handler));
    }
    /// Connects `notify` to pointer events of kind `type` on `go`, released
    /// with the panel's clicks.
    void ListenPointer(engine::GameObject* go, engine::EventTriggerType type,
                       const UIEvent::Notify& notify) {
        m_PointerListeners += UIEvent::Connect(go, type, notify);
    }
    /// What ListenClicks and ListenPointer connected.
    engine::ConnectionList m_PointerListeners;

    /// A full-screen panel below a status bar `statusBar` units high: the title
    /// moves down by it and the content keeps 200 units at either end, under
    /// it. Either rect may be missing from the template.
    static void FitUnderStatusBar(engine::RectTransform* title, engine::RectTransform* content,
                                  float statusBar);

    /// The controller as its subclass (null without a root or on a mismatch).
    template <class C>
    C* Ctrl() const {
        return dynamic_cast<C*>(mCtrlBase.Get());
    }

    /// Add `t` to run with the opening (closing) sequence and mark it custom.
    engine::SequencePtr AppendOpenTween(const engine::TweenPtr& t);
    engine::SequencePtr JoinOpenTween(const engine::TweenPtr& t);
    engine::SequencePtr AppendCloseTween(const engine::TweenPtr& t);

    engine::SequencePtr m_OpenSequence;
    engine::SequencePtr m_CloseSequence;
    bool m_CustomOpenSequence = false;
    bool m_CustomCloseSequence = false;
    engine::Ref<engine::Image> m_MaskImage;  // unused
    engine::Ref<engine::GameObject> mPanelRoot;
    engine::Ref<UIBasePanelCtrl> mCtrlBase;
    std::string mUiname;
    ParamPtr mOpenParam;
    bool mIsPreOpen = false;

  private:
    friend class UIManager;
    UIManager* m_UIMgr() const;
    bool mTop() const;
    void OnPanelLoadComplete(const std::shared_ptr<engine::Template>& tmpl);
    void FailLoad(const std::string& why) const;
    void DisableLayer();
    void FinishClose(const engine::Action<>& callBack);
    /// The base part of opening: order, layer, parent, mask, tweens, observers.
    void OpenBase();
    /// Takes the controller as the panel's type; false stops the opening there.
    virtual bool BindCtrl() { return true; }

    std::vector<engine::Action<>> m_AwaitingClose;
    /// Expires with the panel, so late load callbacks find it gone.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};

/// A panel whose controller is a C: m_Ctrl is the controller from the first
/// open on, and the panel's own OnOpen runs only when there is one.
template <class C>
class UIPanel : public UIBasePanel {
  public:
    using UIBasePanel::UIBasePanel;

  protected:
    C* m_Ctrl = nullptr;

  private:
    bool BindCtrl() final {
        m_Ctrl = Ctrl<C>();
        return m_Ctrl != nullptr;
    }
};

}  // namespace DemoLogic
