#pragma once
// Pointer handlers that panels attach to any widget at run time.

#include "engine/Action.h"
#include "engine/Connection.h"
#include "engine/Object.h"
#include "ui/EventSystem.h"

namespace DemoLogic {

class UIEvent : public engine::Cloneable<UIEvent, engine::EventTrigger> {
  public:
    /// Gets the event data of the pointer event (null when game code calls it).
    using Notify = engine::Action<engine::PointerEventData*>;

    Notify OnPointerEnterNotify;
    Notify OnPointerExitNotify;
    Notify OnPointerClickrNotify;
    Notify OnPointerDownNotify;
    Notify OnPointerUpNotify;
    Notify OnBeginDragNotify;
    Notify OnDragNotify;
    Notify OnEndDragNotify;

    /// The UIEvent on `go`, added if there is none (null for a null object).
    static UIEvent* Get(engine::GameObject* go);
    /// Appends `callBack` to kind `etType` on `go` (added twice: runs twice).
    /// Kinds other than enter, exit, down, up, click, drag, begin and end drag
    /// change nothing.
    static void AddListener(engine::GameObject* go, engine::EventTriggerType etType,
                            const Notify& callBack);
    /// Removes the last equal handler of that kind; nothing attached, nothing done.
    static void RemoveListener(engine::GameObject* go, engine::EventTriggerType etType,
                               const Notify& callBack);
    /// AddListener, and a connection whose release removes that handler again
    /// (nothing once `go` is gone).
    [[nodiscard]] static engine::Connection Connect(engine::GameObject* go,
                                                    engine::EventTriggerType etType,
                                                    const Notify& callBack);

    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

  private:
    /// The notify field of a kind, or null for the kinds it ignores.
    Notify* Field(engine::EventTriggerType etType);
    /// The recorded UIEvent of `go`, or null.
    static UIEvent* Recorded(const engine::GameObject* go);
};

}  // namespace DemoLogic
