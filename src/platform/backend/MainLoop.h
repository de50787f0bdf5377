#pragma once
// Who drives the frames: a loop of our own on the desktop and under node, the
// browser's animation frames on a page (a page must return to the browser
// after every frame, or it hangs).

#include <functional>

#include "engine/Engine.h"

namespace engine {

/// Runs `engine`'s frames from `backend` as Engine::Run does, then `finished`
/// (after the quit hooks). On a page it returns at once, never to the caller's
/// stack: what the frames and `finished` use must not live there.
void RunMainLoop(Engine& engine, Backend& backend, int maxFrames, double maxSeconds,
                 std::function<void()> finished);

}  // namespace engine
