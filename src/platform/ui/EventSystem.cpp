/*
 * Turns each frame's touches, scroll and typed text into calls on UI event handlers. Process
 * drives it: for each direct touch it finds the topmost hit with RaycastAll, updates hover, then
 * runs Press or Drag and, on the last frame, Release. What a finger holds between frames lives in
 * UiState, kept by the current scene, along with the focused field. Handlers run in the middle of
 * these steps and may destroy objects, so objects are kept as Refs and read again before later
 * calls.
 */
#include "ui/EventSystem.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/UiDraw.h"
#include "ui/Widgets.h"

namespace engine {

namespace ExecuteEvents {
void GuardedCall(const char* what, const std::function<void()>& fn) {
    Guarded(what, fn);
}
}  // namespace ExecuteEvents

// Matching entries run in list order, and one without a callback is skipped. An entry added by a
// callback waits for the next event; one removed by a callback still runs this time.
void EventTrigger::Run(EventTriggerType kind, PointerEventData& e) const {
    // A callback may change the list: run the entries as they were.
    const auto entries = triggers;
    for (const Entry& entry : entries)
        if (entry.eventID == kind && entry.callback)
            entry.callback(&e);
}

namespace {

// One finger's state, from its Began touch until Release.
struct Pointer {
    int id = 0;
    PointerEventData data;
    // rawPress is the object hit; press is the one that took the press, which may be an ancestor
    // of it.
    Ref<GameObject> press, rawPress, drag, enter;
    // The hover target and its ancestors, each still owed an exit.
    std::vector<Ref<GameObject>> hovered;
};

/// The world's pointers and focus, kept by the scene.
struct UiState {
    std::vector<Pointer> pointers;
    std::vector<std::pair<int, bool>> over;  ///< this frame's fingers and whether they hit UI
    Ref<InputField> focused;
    float dragThreshold = 10;  ///< pixels a press moves before it is a drag
};

UiState& S() {
    return Scene::Current().State<UiState>();
}

/// Points the event data's object fields at the pointer's live objects.
PointerEventData& Refresh(Pointer& p) {
    // The data holds raw pointers, so this is repeated before a call that follows other handlers.
    // The returned reference is p.data itself, so a reference taken earlier sees the update too.
    p.data.pointerPress = p.press.Get();
    p.data.rawPointerPress = p.rawPress.Get();
    p.data.pointerDrag = p.drag.Get();
    p.data.pointerEnter = p.enter.Get();
    return p.data;
}

// An object counts as under itself; a null `go` is under nothing.
bool IsUnder(const GameObject* go, const GameObject* ancestor) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == ancestor)
            return true;
    return false;
}

// Moves hover to `target` and its ancestors; null leaves everything. Going from button A to button
// B in one list exits A, enters B and leaves the list alone, as it is in both chains.
void UpdateHover(Pointer& p, GameObject* target) {
    // A null target must go on even if the entered object is gone, since its ancestors may still
    // be owed an exit.
    if (p.enter.Get() == target && target)
        return;
    std::vector<GameObject*> chain;
    for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent())
        chain.push_back(t->gameObject());
    auto inChain = [&](GameObject* go) {
        return std::find(chain.begin(), chain.end(), go) != chain.end();
    };
    // Exits below the common ancestor, deepest first; it and those above stay hovered.
    const auto old = p.hovered;
    for (const auto& h : old) {
        GameObject* go = h.Get();
        if (!go || inChain(go))
            continue;
        ExecuteEvents::Execute<IPointerExitHandler>(go, Refresh(p),
                                                    &IPointerExitHandler::OnPointerExit);
    }
    std::erase_if(p.hovered, [&](const Ref<GameObject>& h) { return !h || !inChain(h.Get()); });
    // Set between the two loops, so exit handlers see the old object in pointerEnter and enter
    // handlers the new one.
    p.enter = target;
    for (GameObject* go : chain) {
        const bool known = std::any_of(p.hovered.begin(), p.hovered.end(),
                                       [&](const Ref<GameObject>& h) { return h.Get() == go; });
        // The walk goes upward, and whatever is above a hovered object was entered along with it.
        if (known)
            break;
        p.hovered.emplace_back(go);
        ExecuteEvents::Execute<IPointerEnterHandler>(go, Refresh(p),
                                                     &IPointerEnterHandler::OnPointerEnter);
    }
}

void Press(Pointer& p, GameObject* hit) {
    UiState& s = S();
    PointerEventData& d = Refresh(p);
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.eligibleForClick = true;
    d.dragging = false;
    // Set before the potential-drag call below, so that handler can turn the threshold off for
    // this press.
    d.useDragThreshold = true;
    d.delta = {};
    // A press outside the focused field, or on nothing, ends the edit before any pointer-down
    // handler runs.
    if (InputField* f = s.focused.Get(); f && !IsUnder(hit, f->gameObject()))
        EventSystem::SetFocusedInputField(nullptr);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, d, &IPointerDownHandler::OnPointerDown);
    // With no pointer-down handler, the click handler becomes the pressed object, so that Release
    // can match it.
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    p.press = pressed;
    p.rawPress = hit;
    p.drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (GameObject* drag = p.drag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, Refresh(p), &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void Drag(Pointer& p) {
    PointerEventData& d = Refresh(p);
    const bool moving = d.delta.x != 0 || d.delta.y != 0;
    // With a threshold of 10, a press at (100, 100) that reaches (106, 108) is exactly 10 away and
    // counts as past it. Eligibility stays lost if the finger comes back, as only Press sets it.
    const bool pastThreshold = (d.position - d.pressPosition).Magnitude() >= S().dragThreshold;
    // A finger that wandered off is no tap, even where nothing takes the drag.
    if (pastThreshold)
        d.eligibleForClick = false;
    GameObject* drag = p.drag.Get();
    if (!drag)
        return;
    if (!d.dragging && moving) {
        if (!d.useDragThreshold || pastThreshold) {
            d.eligibleForClick = false;
            ExecuteEvents::Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
            // Set after OnBeginDrag, which therefore still sees false; the first OnDrag follows in
            // the same frame.
            d.dragging = true;
        }
    }
    if (!d.dragging || !moving)
        return;
    // A drag takes the press away from whatever else held it (a button under a list).
    if (GameObject* press = p.press.Get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, Refresh(p),
                                                  &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        // With press cleared, Release sends neither a second pointer-up nor a click.
        p.press = nullptr;
        p.rawPress = nullptr;
    }
    if ((drag = p.drag.Get()))
        ExecuteEvents::Execute<IDragHandler>(drag, Refresh(p), &IDragHandler::OnDrag);
}

// Order is pointer-up, click, end of drag. A canceled touch still gets the first and last, so
// handlers can undo their pressed or dragging state, but never a click.
void Release(Pointer& p, GameObject* hit, bool canceled) {
    PointerEventData& d = Refresh(p);
    if (GameObject* press = p.press.Get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
        // A click needs the finger to lift over the same click handler that holds the press. Both
        // sides can be null, hence the final test.
        if (!canceled && d.eligibleForClick && p.press.Get() == clickHandler && clickHandler) {
            ++d.clickCount;
            ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, Refresh(p),
                                                         &IPointerClickHandler::OnPointerClick);
        }
    }
    if (GameObject* drag = p.drag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, Refresh(p), &IEndDragHandler::OnEndDrag);
    p.data.dragging = false;
    p.data.eligibleForClick = false;
    p.press = nullptr;
    p.rawPress = nullptr;
    p.drag = nullptr;
}

}  // namespace

// A `fingerId` of -1 asks about any finger. The answer comes from the latest Process; a lifted
// finger stays listed until the next one.
bool EventSystem::IsPointerOverGameObject(int fingerId) {
    for (const auto& [id, over] : S().over)
        if ((fingerId == -1 || id == fingerId) && over)
            return true;
    return false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastResult> hits;
    const auto elements = CollectUiElements();
    // Walked in reverse so that the last element comes first in the result; Process takes the
    // front hit as the target.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->raycastTarget || !it->blocksRaycasts)
            continue;
        if (it->clipped && !it->clip.Contains(screen))
            continue;
        const RectTransform* rt = RectTransform::Of(it->gameObject);
        // The point is taken back into the element's own space, so scaled or rotated rects are
        // tested correctly.
        if (!rt || !rt->rect().Contains(it->toScreen.Inverse().Apply(screen)))
            continue;
        hits.push_back({it->gameObject, it->graphic, screen});
    }
    return hits;
}

float EventSystem::pixelDragThreshold() {
    return S().dragThreshold;
}
void EventSystem::SetPixelDragThreshold(float pixels) {
    // Negative values become 0, where the first movement starts a drag.
    S().dragThreshold = std::max(0.f, pixels);
}

InputField* EventSystem::focusedInputField() {
    return S().focused.Get();
}

void EventSystem::SetFocusedInputField(InputField* field) {
    UiState& s = S();
    InputField* old = s.focused.Get();
    if (old == field)
        return;
    // Changed before onEndEdit runs, so the callback already sees the new focus.
    s.focused = field;
    if (old) {
        old->m_Focused = false;
        old->UpdateCaret();
        // Copied so the argument stays intact if the callback edits the field.
        const std::string text = old->text();
        Guarded("InputField.onEndEdit", [&] { old->onEndEdit(text); });
    }
    if (field) {
        field->m_Focused = true;
        field->m_CaretClock = 0;
        field->UpdateCaret();
    }
}

void EventSystem::Process() {
    UiState& s = S();
    // Pending layout must run first, or the raycasts would test outdated rects.
    Canvas::ForceUpdateCanvases();
    s.over.clear();
    for (const Touch& t : Input::Touches()) {
        // Indirect touches are listed as not over UI and get no pointer, so they never hover,
        // press or drag.
        if (t.type == TouchType::Indirect) {
            s.over.emplace_back(t.fingerId, false);
            continue;
        }
        auto it = std::find_if(s.pointers.begin(), s.pointers.end(),
                               [&](const Pointer& p) { return p.id == t.fingerId; });
        if (it == s.pointers.end()) {
            if (t.phase != TouchPhase::Began)
                continue;  // a finger that went down before this world
            s.pointers.push_back({});
            it = s.pointers.end() - 1;
            it->id = t.fingerId;
            it->data.pointerId = t.fingerId;
        }
        const size_t index = static_cast<size_t>(it - s.pointers.begin());
        // Looked up by index at each use, so no iterator is kept across handler calls.
        auto pointer = [&]() -> Pointer& { return S().pointers[index]; };

        const auto hits = RaycastAll(t.position);
        GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
        s.over.emplace_back(t.fingerId, hit != nullptr);
        pointer().data.position = t.position;
        pointer().data.delta = t.deltaPosition;
        pointer().data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();

        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        UpdateHover(pointer(), hit);
        if (t.phase == TouchPhase::Began)
            Press(pointer(), hit);
        else
            Drag(pointer());
        if (released) {
            Release(pointer(), hit, t.phase == TouchPhase::Canceled);
            // Exits everything hovered before the pointer is erased, since the finger is gone.
            UpdateHover(pointer(), nullptr);
            S().pointers.erase(S().pointers.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    if (const Vector2 notches = Input::MouseScrollDelta(); notches.x != 0 || notches.y != 0) {
        const auto hits = RaycastAll(Input::MouseScrollPosition());
        if (GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject) {
            // Scrolling belongs to no finger, so it gets fresh event data with id -1.
            PointerEventData d;
            d.pointerId = -1;
            d.position = Input::MouseScrollPosition();
            d.scrollDelta = notches;
            d.pointerCurrentRaycast = hits.front();
            if (GameObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(hit))
                ExecuteEvents::Execute<IScrollHandler>(target, d, &IScrollHandler::OnScroll);
        }
    }
    // Typed text reaches the focused field only while it is active and enabled.
    if (InputField* f = S().focused.Get(); f && f->isActiveAndEnabled()) {
        if (!Input::InputString().empty())
            f->ProcessTyped(Input::InputString());
    } else if (s.focused) {
        s.focused = nullptr;
    }
}

void EventSystem::Reset() {
    // Calls no exit, pointer-up or onEndEdit, and puts the drag threshold back to 10. Fingers
    // still down are ignored until they begin again.
    S() = UiState{};
}

}  // namespace engine
