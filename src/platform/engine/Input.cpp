/*
 * Queues raw finger events, text and scrolling as they are injected, and BeginFrame turns them
 * into the input of one frame. The state belongs to the current scene, so another current scene
 * means other input. Touch queries answer from the list the last BeginFrame built; IsFingerDown
 * also looks at events still queued. BeginFrame must therefore run before a frame's touches are
 * read, and an event injected after it waits for the next one.
 */
#include "engine/Input.h"

#include <algorithm>
#include <deque>

#include "engine/Scene.h"

namespace engine {
namespace {

enum class RawKind { Down, Move, Up, Cancel };
// Only a Down uses `type`, and a Cancel carries no position, so a canceled finger keeps the last
// one it had.
struct RawEvent {
    RawKind kind;
    int finger;
    Vector2 pos;
    TouchType type = TouchType::Direct;
};

// A finger stays here from its Down until the frame after its end was reported. `pos` follows the
// events, while `lastReported` is where the previous frame left it; the difference is the touch's
// delta.
struct Finger {
    int id;
    Vector2 pos;
    Vector2 lastReported;
    bool reportedBegan = false;
    bool ended = false;
    bool canceled = false;
    TouchType type = TouchType::Direct;
};

struct InputState {
    std::deque<RawEvent> raw;
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    std::string text;
    std::string pendingText;
    Vector2 scroll, scrollAt;
    Vector2 pendingScroll, pendingScrollAt;
    bool multiTouch = true;
};

/// The world's input, kept by the scene.
InputState& In() {
    return Scene::Current().State<InputState>();
}

Finger* FindFinger(int id) {
    for (auto& f : In().fingers)
        if (f.id == id)
            return &f;
    return nullptr;
}

}  // namespace

int Input::TouchCount() {
    return static_cast<int>(In().touches.size());
}
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount())
        return {};
    return In().touches[static_cast<size_t>(index)];
}
// The live list: the next BeginFrame clears and refills it under any reference kept.
const std::vector<Touch>& Input::Touches() {
    return In().touches;
}
bool Input::MultiTouchEnabled() {
    return In().multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    In().multiTouch = enabled;
}
const std::string& Input::InputString() {
    return In().text;
}
Vector2 Input::MouseScrollDelta() {
    return In().scroll;
}
Vector2 Input::MouseScrollPosition() {
    return In().scrollAt;
}
void Input::InjectScroll(Vector2 position, Vector2 notches) {
    In().pendingScroll = In().pendingScroll + notches;
    In().pendingScrollAt = position;
}

void Input::InjectTouchDown(int fingerId, Vector2 position, TouchType type) {
    In().raw.push_back({RawKind::Down, fingerId, position, type});
}
void Input::InjectTouchMove(int fingerId, Vector2 position) {
    In().raw.push_back({RawKind::Move, fingerId, position});
}
void Input::InjectTouchUp(int fingerId, Vector2 position) {
    In().raw.push_back({RawKind::Up, fingerId, position});
}
void Input::InjectTouchCancel(int fingerId) {
    In().raw.push_back({RawKind::Cancel, fingerId, {}});
}
void Input::InjectText(const std::string& text) {
    In().pendingText += text;
}

// Starts from the fingers already applied, then replays the queue over them, so the last queued
// Down, Up or Cancel decides.
bool Input::IsFingerDown(int fingerId) {
    bool down = false;
    for (auto& f : In().fingers)
        if (f.id == fingerId && !f.ended && !f.canceled)
            down = true;
    for (auto& e : In().raw) {
        if (e.finger != fingerId)
            continue;
        if (e.kind == RawKind::Down)
            down = true;
        if (e.kind == RawKind::Up || e.kind == RawKind::Cancel)
            down = false;
    }
    return down;
}

void Input::BeginFrame(float dt) {
    In().text = std::move(In().pendingText);
    // A moved-from string has no certain content, so it is cleared to keep old text from showing
    // again.
    In().pendingText.clear();
    In().scroll = In().pendingScroll;
    In().scrollAt = In().pendingScrollAt;
    In().pendingScroll = {};

    // Touches that ended last frame are gone now.
    std::erase_if(In().fingers,
                  [](const Finger& f) { return f.reportedBegan && (f.ended || f.canceled); });

    // Apply raw events, but never let a finger begin and end in the same frame.
    while (!In().raw.empty()) {
        RawEvent e = In().raw.front();
        Finger* f = FindFinger(e.finger);
        if (e.kind == RawKind::Down) {
            if (f)
                break;  // the same finger again: wait for the previous one to end
            In().fingers.push_back({e.finger, e.pos, e.pos});
            In().fingers.back().type = e.type;
        } else if (!f) {
            // Move or up of an unknown finger: nothing to do.
        } else if (!f->reportedBegan && (e.kind == RawKind::Up || e.kind == RawKind::Cancel)) {
            // Down, Move and Up queued together thus give Began at the moved position now and
            // Ended in the next frame. Events behind the Up, of other fingers too, wait with it
            // and so keep their order.
            break;  // report Began first
        } else if (e.kind == RawKind::Move) {
            f->pos = e.pos;
        } else if (e.kind == RawKind::Up) {
            f->pos = e.pos;
            f->ended = true;
        } else {
            f->canceled = true;
        }
        In().raw.pop_front();
    }

    In().touches.clear();
    for (auto& f : In().fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        t.deltaTime = dt;
        t.type = f.type;
        if (!f.reportedBegan) {
            t.phase = TouchPhase::Began;
            f.reportedBegan = true;
            t.deltaPosition = {};
        } else {
            t.deltaPosition = f.pos - f.lastReported;
            if (f.canceled)
                t.phase = TouchPhase::Canceled;
            else if (f.ended)
                t.phase = TouchPhase::Ended;
            else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0)
                t.phase = TouchPhase::Moved;
            else
                t.phase = TouchPhase::Stationary;
        }
        // Updated also for fingers left out below, so one that shows up later does not report
        // movement from the frames it was hidden.
        f.lastReported = f.pos;
        // With multi-touch off only the first finger in the list is reported.
        if (!In().multiTouch && !In().touches.empty())
            continue;
        In().touches.push_back(t);
    }
}

}  // namespace engine
