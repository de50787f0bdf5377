#pragma once
// A gamepad played as two thumbs: the left stick steers the left thumb and the
// right stick the right one (both pushed at once is the two-thumb start
// gesture), A presses, B goes back, Start pauses. No SDL here: the window
// hands over the controllers' axes and buttons, so a test can drive it alone.

#include <functional>
#include <set>

#include "backend/sdl/KeyboardThumbs.h"

namespace engine {

enum class GamepadStick { Left, Right };
enum class GamepadButton { A, B, Start };

class GamepadInput {
  public:
    /// Share of a stick's travel that counts as pushed, and the lower share it
    /// must fall back under to count as let go, so a stick held near the edge
    /// does not flicker.
    static constexpr float kPushed = 0.35f;
    static constexpr float kLetGo = 0.25f;

    /// The thumbs the sticks hold; not owned, outlives this.
    explicit GamepadInput(KeyboardThumbs& thumbs) : m_Thumbs(thumbs) {}

    std::function<void()> onPress, onBack, onPause;

    /// A controller came (`id` is its instance id) or went; when one goes, the
    /// thumbs the sticks held are lifted.
    void Added(int id);
    void Removed(int id);
    int Count() const { return static_cast<int>(m_Pads.size()); }

    /// A stick's horizontal position, -1 (left) to 1 (right).
    void Axis(int id, GamepadStick stick, float x);
    /// A button went down (callbacks run on the press, not the release).
    void Button(int id, GamepadButton button, bool down);
    /// Lets both sticks go (the window lost the focus, its size changed).
    void ReleaseSticks();

  private:
    KeyboardThumbs& m_Thumbs;
    std::set<int> m_Pads;
    int m_Dir[2] = {0, 0};
};

}  // namespace engine
