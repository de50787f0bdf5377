#pragma once
// Two virtual thumbs for a keyboard or a gamepad's sticks: each is a touch on
// its own half of the screen that slides while one of its keys is held or its
// stick is pushed, so the game's own touch routing steers what it touched (and
// one held on each side is the two-thumb start gesture). No SDL here: the
// window maps keys to Press/Release and sticks to Stick.

#include <algorithm>

#include "engine/Math.h"

namespace engine {

enum class ThumbSide { Left, Right };

class KeyboardThumbs {
  public:
    /// Finger ids of the two thumbs (the mouse is finger 0, real fingers start above).
    static constexpr int kLeftFinger = 1;
    static constexpr int kRightFinger = 2;
    /// Slide speed in screen widths per second.
    static constexpr float kSlideSpeed = 0.5f;
    /// Least slide of a frame in pixels: the game ignores slides under 2 px a frame.
    static constexpr float kMinStepPixels = 3.0f;
    /// Height of a thumb's press, as a share of the screen height from the bottom
    /// (about where the game keeps what a thumb steers).
    static constexpr float kPressHeight = 0.2f;

    /// A key of `side` went down; `direction` -1 slides left, +1 right. The
    /// thumb's touch starts at the middle of its half when no key held it yet.
    void Press(ThumbSide side, int direction);
    /// The key went up; the touch ends when no key of that side is held.
    void Release(ThumbSide side, int direction);
    /// The stick of `side` is pushed left (-1), right (+1) or is back in the
    /// middle (0); it holds the thumb as a key would, alongside the keys.
    void Stick(ThumbSide side, int direction);
    /// Lifts both thumbs (the window lost the keyboard, a gamepad went away).
    void ReleaseAll();
    /// Slides every held thumb by `dt` seconds of real time.
    void Update(float dt);

    bool IsDown(ThumbSide side) const { return Get(side).down; }
    /// Screen pixels, origin bottom-left.
    Vector2 Position(ThumbSide side) const { return Get(side).pos; }

    /// Where the touch of `side` starts on a screen of that size.
    static Vector2 StartPosition(ThumbSide side, int screenW, int screenH);

  private:
    struct Thumb {
        bool leftKey = false;
        bool rightKey = false;
        int stick = 0;
        bool down = false;
        bool Held() const { return leftKey || rightKey || stick != 0; }
        int Direction() const {
            return std::clamp((rightKey ? 1 : 0) - (leftKey ? 1 : 0) + stick, -1, 1);
        }
        Vector2 pos;
    };
    static int FingerOf(ThumbSide side) {
        return side == ThumbSide::Left ? kLeftFinger : kRightFinger;
    }
    Thumb& Get(ThumbSide side) { return side == ThumbSide::Left ? m_Left : m_Right; }
    const Thumb& Get(ThumbSide side) const { return side == ThumbSide::Left ? m_Left : m_Right; }
    void Lift(ThumbSide side);
    void TouchDown(ThumbSide side);

    Thumb m_Left;
    Thumb m_Right;
};

}  // namespace engine
