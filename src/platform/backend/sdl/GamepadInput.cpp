/*
 * Turns the sticks of the connected pads into left, neutral or right on two thumbs, and button
 * presses into callbacks. All pads share the two directions in `m_Dir`, and a thumb is told only
 * when its direction changes. Events from an id that was not added are dropped.
 */
#include "backend/sdl/GamepadInput.h"

#include <cmath>

namespace engine {

void GamepadInput::Added(int id) {
    m_Pads.insert(id);
}

void GamepadInput::Removed(int id) {
    // An unknown id must not lift thumbs that another pad holds.
    if (m_Pads.erase(id) == 0)
        return;
    // What the gone pad held is let go; another pad's pushed stick says so again
    // with its next move.
    ReleaseSticks();
}

void GamepadInput::ReleaseSticks() {
    for (ThumbSide side : {ThumbSide::Left, ThumbSide::Right}) {
        int& dir = m_Dir[side == ThumbSide::Left ? 0 : 1];
        if (dir != 0)
            m_Thumbs.Stick(side, 0);
        dir = 0;
    }
}

void GamepadInput::Axis(int id, GamepadStick stick, float x) {
    if (!m_Pads.contains(id))
        return;
    const int i = stick == GamepadStick::Left ? 0 : 1;
    const float reach = std::abs(x);
    // Between the two limits the old direction stays: 0.4, 0.3, 0.2 gives 1, 1, 0.
    int dir = m_Dir[i];
    if (reach >= kPushed)
        dir = x < 0 ? -1 : 1;
    else if (reach < kLetGo)
        dir = 0;
    if (dir == m_Dir[i])
        return;
    m_Dir[i] = dir;
    m_Thumbs.Stick(i == 0 ? ThumbSide::Left : ThumbSide::Right, dir);
}

void GamepadInput::Button(int id, GamepadButton button, bool down) {
    if (!down || !m_Pads.contains(id))
        return;
    const std::function<void()>& act = button == GamepadButton::A   ? onPress
                                       : button == GamepadButton::B ? onBack
                                                                    : onPause;
    if (act)
        act();
}

}  // namespace engine
