#pragma once
// Touch input of the current world (kept by its scene). Backends (and tests,
// and scripted runs) inject raw finger events; the frame loop turns them into
// per-frame touches with phases.
//
// A finger put down and lifted within one frame is still seen as Began in one
// frame and Ended in the next, so no tap is lost.

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
/// Direct: a finger or the mouse on the screen. Indirect: a thumb slid by a
/// key; it steers and gestures but points at nothing, so it presses no widget.
enum class TouchType { Direct, Indirect };

struct Touch {
    int fingerId = 0;
    Vector2 position;       ///< screen pixels, origin bottom-left
    Vector2 deltaPosition;  ///< pixels moved since the last frame
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    TouchType type = TouchType::Direct;
};

class Input {
  public:
    static int TouchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    /// Text typed this frame (for the focused input field).
    static const std::string& InputString();
    /// Wheel or touchpad scrolling this frame, in notches (y > 0: away from
    /// the player, towards the start of a list), and where the pointer was.
    static Vector2 MouseScrollDelta();
    static Vector2 MouseScrollPosition();

    // Raw events, in screen pixels (origin bottom-left).
    static void InjectTouchDown(int fingerId, Vector2 position, TouchType type = TouchType::Direct);
    static void InjectTouchMove(int fingerId, Vector2 position);
    static void InjectTouchUp(int fingerId, Vector2 position);
    static void InjectTouchCancel(int fingerId);
    static void InjectText(const std::string& text);
    /// Adds to the scrolling of the next frame at a screen position (pixels).
    static void InjectScroll(Vector2 position, Vector2 notches);
    /// Whether a finger is down (raw state, before this frame is built).
    static bool IsFingerDown(int fingerId);

    /// Builds this frame's touches from the raw events (frame loop only).
    static void BeginFrame(float dt);
};

}  // namespace engine
