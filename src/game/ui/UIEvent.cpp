/*
 * Attaches handlers for eight kinds of pointer event to a game object at run time. AddListener
 * finds or creates the object's component, records it in one process-wide map and appends the
 * handler to the field that Field picks for the kind. The event overrides then run that field when
 * a pointer event reaches the component. RemoveListener goes by the map alone, and Connect ties an
 * add and its matching remove into one releasable connection.
 */
#include "ui/UIEvent.h"

#include <unordered_map>

#include "engine/Log.h"

namespace DemoLogic {

namespace {

// Handles, not pointers: an object destroyed since leaves a dead entry that
// reads as "none recorded".
std::unordered_map<const engine::GameObject*, engine::Ref<UIEvent>>& m_UIEvents() {
    static std::unordered_map<const engine::GameObject*, engine::Ref<UIEvent>> events;
    return events;
}

}  // namespace

UIEvent* UIEvent::Recorded(const engine::GameObject* go) {
    const auto it = m_UIEvents().find(go);
    if (it == m_UIEvents().end())
        return nullptr;
    UIEvent* ev = it->second.Get();
    // A dead component reads as null, and the owner check rejects an entry whose component belongs
    // to another object. Either way AddListener records the object afresh.
    return ev && ev->gameObject() == go ? ev : nullptr;
}

// Does not touch the map: a component obtained here is unknown to RemoveListener until AddListener
// has run for the same object.
UIEvent* UIEvent::Get(engine::GameObject* go) {
    if (!go) {
        engine::LogError("UIEvent.Get: no object to listen on");
        return nullptr;
    }
    UIEvent* ev = go->GetComponent<UIEvent>();
    return ev ? ev : go->AddComponent<UIEvent>();
}

// The pointer leads into this component, so it is good only while the component lives. Null makes
// adding and removing skip the kind.
UIEvent::Notify* UIEvent::Field(engine::EventTriggerType etType) {
    using K = engine::EventTriggerType;
    switch (etType) {
        case K::PointerEnter:
            return &OnPointerEnterNotify;
        case K::PointerExit:
            return &OnPointerExitNotify;
        case K::PointerDown:
            return &OnPointerDownNotify;
        case K::PointerUp:
            return &OnPointerUpNotify;
        case K::PointerClick:
            return &OnPointerClickrNotify;
        case K::Drag:
            return &OnDragNotify;
        case K::BeginDrag:
            return &OnBeginDragNotify;
        case K::EndDrag:
            return &OnEndDragNotify;
        default:
            return nullptr;
    }
}

void UIEvent::AddListener(engine::GameObject* go, engine::EventTriggerType etType,
                          const Notify& callBack) {
    if (!go) {
        engine::LogError("UIEvent.AddListener: no object to listen on");
        return;
    }
    UIEvent* ev = Recorded(go);
    if (!ev) {
        ev = Get(go);
        // Assigns rather than inserts, because a dead entry under the same address has to be
        // replaced.
        m_UIEvents()[go] = engine::Ref<UIEvent>(ev);
    }
    if (Notify* field = ev->Field(etType))
        *field += callBack;
}

void UIEvent::RemoveListener(engine::GameObject* go, engine::EventTriggerType etType,
                             const Notify& callBack) {
    // Looks up with Recorded instead of Get, so that removing never adds a component to an object
    // that had none.
    UIEvent* ev = go ? Recorded(go) : nullptr;
    if (!ev)
        return;
    if (Notify* field = ev->Field(etType))
        *field -= callBack;
}

engine::Connection UIEvent::Connect(engine::GameObject* go, engine::EventTriggerType etType,
                                    const Notify& callBack) {
    AddListener(go, etType, callBack);
    if (!go || !callBack)
        return {};
    // Holds a handle to the object, so a release after its destruction finds null and does
    // nothing. Removal goes by equality: with one handler connected twice, releasing one
    // connection leaves one of the two in place.
    return engine::Connection([target = engine::Ref<engine::GameObject>(go), etType, callBack] {
        if (engine::GameObject* alive = target.Get())
            RemoveListener(alive, etType, callBack);
    });
}

// The base class handles the event first, then the notify field runs if it has handlers; the other
// seven overrides keep the same order.
void UIEvent::OnPointerEnter(engine::PointerEventData& e) {
    EventTrigger::OnPointerEnter(e);
    if (OnPointerEnterNotify)
        OnPointerEnterNotify(&e);
}

void UIEvent::OnPointerExit(engine::PointerEventData& e) {
    EventTrigger::OnPointerExit(e);
    if (OnPointerExitNotify)
        OnPointerExitNotify(&e);
}

void UIEvent::OnPointerClick(engine::PointerEventData& e) {
    EventTrigger::OnPointerClick(e);
    if (OnPointerClickrNotify)
        OnPointerClickrNotify(&e);
}

void UIEvent::OnPointerDown(engine::PointerEventData& e) {
    EventTrigger::OnPointerDown(e);
    if (OnPointerDownNotify)
        OnPointerDownNotify(&e);
}

void UIEvent::OnPointerUp(engine::PointerEventData& e) {
    EventTrigger::OnPointerUp(e);
    if (OnPointerUpNotify)
        OnPointerUpNotify(&e);
}

void UIEvent::OnBeginDrag(engine::PointerEventData& e) {
    EventTrigger::OnBeginDrag(e);
    if (OnBeginDragNotify)
        OnBeginDragNotify(&e);
}

void UIEvent::OnDrag(engine::PointerEventData& e) {
    EventTrigger::OnDrag(e);
    if (OnDragNotify)
        OnDragNotify(&e);
}

void UIEvent::OnEndDrag(engine::PointerEventData& e) {
    EventTrigger::OnEndDrag(e);
    if (OnEndDragNotify)
        OnEndDragNotify(&e);
}

}  // namespace DemoLogic
