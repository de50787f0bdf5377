#include "engine/Input.h"

#include <algorithm>
#include <deque>

namespace engine {
namespace {

enum class RawKind { Down, Move, Up, Cancel };
struct RawEvent {
    RawKind kind;
    int finger;
    Vector2 pos;
};

struct Finger {
    int id;
    Vector2 pos;
    Vector2 lastReported;
    bool reportedBegan = false;
    bool ended = false;
    bool canceled = false;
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

InputState g_In;

Finger* FindFinger(int id) {
    for (auto& f : g_In.fingers)
        if (f.id == id)
            return &f;
    return nullptr;
}

}  // namespace

int Input::TouchCount() {
    return static_cast<int>(g_In.touches.size());
}
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount())
        return {};
    return g_In.touches[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::Touches() {
    return g_In.touches;
}
bool Input::MultiTouchEnabled() {
    return g_In.multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    g_In.multiTouch = enabled;
}
const std::string& Input::InputString() {
    return g_In.text;
}
Vector2 Input::MouseScrollDelta() {
    return g_In.scroll;
}
Vector2 Input::MouseScrollPosition() {
    return g_In.scrollAt;
}
void Input::InjectScroll(Vector2 position, Vector2 notches) {
    g_In.pendingScroll = g_In.pendingScroll + notches;
    g_In.pendingScrollAt = position;
}

void Input::InjectTouchDown(int fingerId, Vector2 position) {
    g_In.raw.push_back({RawKind::Down, fingerId, position});
}
void Input::InjectTouchMove(int fingerId, Vector2 position) {
    g_In.raw.push_back({RawKind::Move, fingerId, position});
}
void Input::InjectTouchUp(int fingerId, Vector2 position) {
    g_In.raw.push_back({RawKind::Up, fingerId, position});
}
void Input::InjectTouchCancel(int fingerId) {
    g_In.raw.push_back({RawKind::Cancel, fingerId, {}});
}
void Input::InjectText(const std::string& text) {
    g_In.pendingText += text;
}

bool Input::IsFingerDown(int fingerId) {
    bool down = false;
    for (auto& f : g_In.fingers)
        if (f.id == fingerId && !f.ended && !f.canceled)
            down = true;
    for (auto& e : g_In.raw) {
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
    g_In.text = std::move(g_In.pendingText);
    g_In.pendingText.clear();
    g_In.scroll = g_In.pendingScroll;
    g_In.scrollAt = g_In.pendingScrollAt;
    g_In.pendingScroll = {};

    // Touches that ended last frame are gone now.
    std::erase_if(g_In.fingers,
                  [](const Finger& f) { return f.reportedBegan && (f.ended || f.canceled); });

    // Apply raw events, but never let a finger begin and end in the same frame.
    while (!g_In.raw.empty()) {
        RawEvent e = g_In.raw.front();
        Finger* f = FindFinger(e.finger);
        if (e.kind == RawKind::Down) {
            if (f)
                break;  // the same finger again: wait for the previous one to end
            g_In.fingers.push_back({e.finger, e.pos, e.pos});
        } else if (!f) {
            // Move or up of an unknown finger: nothing to do.
        } else if (!f->reportedBegan && (e.kind == RawKind::Up || e.kind == RawKind::Cancel)) {
            break;  // report Began first
        } else if (e.kind == RawKind::Move) {
            f->pos = e.pos;
        } else if (e.kind == RawKind::Up) {
            f->pos = e.pos;
            f->ended = true;
        } else {
            f->canceled = true;
        }
        g_In.raw.pop_front();
    }

    g_In.touches.clear();
    for (auto& f : g_In.fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        t.deltaTime = dt;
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
        f.lastReported = f.pos;
        if (!g_In.multiTouch && !g_In.touches.empty())
            continue;
        g_In.touches.push_back(t);
    }
}

void Input::Reset() {
    const bool multi = g_In.multiTouch;
    g_In = InputState{};
    g_In.multiTouch = multi;
}

}  // namespace engine
