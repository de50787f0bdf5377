#pragma once
// A pop-up: a panel whose dialog box (the controller's Rect_Panel) grows in on
// open and shrinks away before the close.

#include <utility>

#include "engine/Action.h"
#include "engine/Math.h"
#include "tween/Tween.h"
#include "ui/PopIn.h"
#include "ui/UIBasePanel.h"

namespace DemoLogic {

template <class C>
class UIPopup : public UIPanel<C> {
  public:
    /// Seconds of the grow and of the shrink.
    static constexpr float kPopSeconds = 0.3f;

    using UIPanel<C>::UIPanel;

    /// Shrinks the dialog away, then closes; its listeners are dead from the
    /// start, and a close while it shrinks only adds its callback to the
    /// shrink's. Not open, it closes at once.
    void Close(engine::Action<> callBack = {}) override {
        if (!this->m_Ctrl || !this->m_Ctrl->Rect_Panel || !this->IsOpen()) {
            UIBasePanel::Close(std::move(callBack));
            return;
        }
        if (m_Closing) {
            this->AwaitClose(std::move(callBack));
            return;
        }
        this->RemoveListeners();
        OnPopOut();
        DemoLogic::PopOut(this->m_Ctrl->Rect_Panel, m_Closing, kPopSeconds,
                          engine::Action<>([this, callBack] {
                              m_Closing = nullptr;
                              UIBasePanel::Close(callBack);
                          }));
    }

  protected:
    /// Grows the dialog in from nothing; an open during the shrink cancels the close.
    void PopIn() {
        DemoLogic::PopIn(this->m_Ctrl->Rect_Panel, m_RestScale, m_Closing, kPopSeconds);
    }
    /// Runs as the shrink starts, after the listeners are released.
    virtual void OnPopOut() {}
    /// The dialog is shrinking away.
    bool Closing() const { return m_Closing != nullptr; }
    /// The dialog's template scale, taken on the first open.
    engine::Vector3 RestScale() const { return m_RestScale; }

  private:
    engine::Vector3 m_RestScale{0, 0, 0};
    engine::TweenPtr m_Closing;
};

}  // namespace DemoLogic
