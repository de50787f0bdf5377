#pragma once
// Pointer events. Every frame the event system reads engine::Input's touches,
// finds what each finger is over (the topmost raycast target in drawing
// order, inside its masks, not in a group that lets pointers through) and
// sends the handlers below. A handler is a component implementing one of the
// interfaces; an event goes to the nearest such component at or above the
// object hit (drags: the nearest drag handler, e.g. a scroll view under a
// button). A click needs the finger to go up over the object it went down on,
// with no drag begun in between. Handlers that throw are logged; the frame goes on.

#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class InputField;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    /// The graphic hit.
    const Component* graphic = nullptr;
    Vector2 screenPosition;
};

/// What a handler learns about a pointer. Object pointers are valid during the call.
struct PointerEventData {
    int pointerId = 0;
    /// Screen pixels, origin lower left.
    Vector2 position;
    /// Pixels moved since the last event of this pointer.
    Vector2 delta;
    Vector2 pressPosition;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    GameObject* pointerEnter = nullptr;
    /// The object that took the press (down handler, else click handler).
    GameObject* pointerPress = nullptr;
    GameObject* rawPointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    /// Wheel notches of a scroll event (y > 0: towards the start).
    Vector2 scrollDelta;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
/// Wheel and touchpad scrolling over the object; `e.scrollDelta` holds the notches.
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
/// Told on press which object would take a drag (a scroll view stops gliding).
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

/// Sending one event to the handlers of one object, or of the nearest ancestor.
namespace ExecuteEvents {
/// The nearest object at or above `go` with an active handler of kind H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* go);
/// Calls `fn` on every active component of `go` implementing H; false when none does.
template <class H>
bool Execute(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&));
/// Execute on GetEventHandler<H>(go); returns the object that handled it, or null.
template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&));
}  // namespace ExecuteEvents

/// Pointer kinds, numbered as the game's listeners pass them.
enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

/// Callbacks per pointer kind on one object. It handles all eight kinds, so
/// it also keeps drags from reaching a scroll view above it.
class EventTrigger : public Cloneable<EventTrigger>,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  public:
    /// The event data may be null when game code calls a handler itself.
    using Callback = Action<PointerEventData*>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Callback callback;
    };
    /// Run in order for every entry of the event's kind.
    std::vector<Entry> triggers;

    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }

  private:
    void Run(EventTriggerType kind, PointerEventData& e) const;
};

class EventSystem {
  public:
    /// Whether finger `fingerId` is over a raycast target this frame; -1 asks
    /// about any finger (the mouse arrives as a finger too).
    static bool IsPointerOverGameObject(int fingerId = -1);
    /// Every raycast target under a screen point, topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screen);
    /// Pixels a finger must move from its press before a drag begins (the
    /// current world's; 10 in a new one).
    static float pixelDragThreshold();
    static void SetPixelDragThreshold(float pixels);

    /// The input field taking typed text, or null.
    static InputField* focusedInputField();
    /// Gives the focus to `field` (null: nobody); the old one ends its edit.
    static void SetFocusedInputField(InputField* field);

    /// One frame of pointer and text processing (the frame loop runs it after input).
    static void Process();
    /// Forgets every pointer (a new world).
    static void Reset();
};

// ---- templates ------------------------------------------------------------

namespace ExecuteEvents {

template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled())
                return t->gameObject();
    }
    return nullptr;
}

void GuardedCall(const char* what, const std::function<void()>& fn);

template <class H>
bool Execute(GameObject* go, PointerEventData& e, void (H::*fn)(PointerEventData&)) {
    if (!go)
        return false;
    // Handlers may add or destroy components: collect first, then call the live ones.
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled())
            targets.emplace_back(c.get());
    for (const auto& r : targets) {
        Component* c = r.Get();
        if (!c || !c->isActiveAndEnabled())
            continue;
        H* h = dynamic_cast<H*>(c);
        GuardedCall("pointer handler", [&] { (h->*fn)(e); });
    }
    return !targets.empty();
}

template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& e,
                             void (H::*fn)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(go);
    if (target)
        Execute<H>(target, e, fn);
    return target;
}

}  // namespace ExecuteEvents

}  // namespace engine
