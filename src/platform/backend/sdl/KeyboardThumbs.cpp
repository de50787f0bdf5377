/*
 * Turns held keys and stick pushes into injected touches, one finger per side of the screen. Press
 * and Stick record what is held and start the touch, Update slides it, and Release, a centred
 * Stick or ReleaseAll ends it through Lift. The down flag pairs a touch-down with a single
 * touch-up, sent at the last position.
 */
#include "backend/sdl/KeyboardThumbs.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Input.h"

namespace engine {

Vector2 KeyboardThumbs::StartPosition(ThumbSide side, int screenW, int screenH) {
    const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    return {side == ThumbSide::Left ? w * 0.25f : w * 0.75f, h * kPressHeight};
}

void KeyboardThumbs::TouchDown(ThumbSide side) {
    Thumb& t = Get(side);
    // A second key or the stick joins the running touch, which keeps the place it has slid to.
    if (t.down)
        return;
    t.down = true;
    t.pos = StartPosition(side, Screen::Width(), Screen::Height());
    Input::InjectTouchDown(FingerOf(side), t.pos, TouchType::Indirect);
}

void KeyboardThumbs::Press(ThumbSide side, int direction) {
    Thumb& t = Get(side);
    (direction < 0 ? t.leftKey : t.rightKey) = true;
    TouchDown(side);
}

void KeyboardThumbs::Release(ThumbSide side, int direction) {
    Thumb& t = Get(side);
    (direction < 0 ? t.leftKey : t.rightKey) = false;
    if (t.down && !t.Held())
        Lift(side);
}

void KeyboardThumbs::Stick(ThumbSide side, int direction) {
    Thumb& t = Get(side);
    t.stick = std::clamp(direction, -1, 1);
    if (t.stick != 0)
        TouchDown(side);
    else if (t.down && !t.Held())
        Lift(side);
}

void KeyboardThumbs::ReleaseAll() {
    for (ThumbSide side : {ThumbSide::Left, ThumbSide::Right}) {
        Thumb& t = Get(side);
        t.leftKey = t.rightKey = false;
        t.stick = 0;
        if (t.down)
            Lift(side);
    }
}

void KeyboardThumbs::Lift(ThumbSide side) {
    Thumb& t = Get(side);
    t.down = false;
    Input::InjectTouchUp(FingerOf(side), t.pos);
}

void KeyboardThumbs::Update(float dt) {
    // At 1280 pixels and a dt of 1/60 the step is about 10.7 pixels; at 320 it would be 2.7, so
    // the minimum of 3 applies.
    const float step =
        std::max(kSlideSpeed * static_cast<float>(Screen::Width()) * dt, kMinStepPixels);
    for (ThumbSide side : {ThumbSide::Left, ThumbSide::Right}) {
        Thumb& t = Get(side);
        const int dir = t.Direction();
        // Both keys with a centred stick cancel to 0: the touch stays down but rests.
        if (!t.down || dir == 0)
            continue;
        // The thumb may slide past its half and off the screen: the game keeps a
        // finger on what it first touched, and only the direction steers.
        t.pos.x += step * static_cast<float>(dir);
        Input::InjectTouchMove(FingerOf(side), t.pos);
    }
}

}  // namespace engine
