/*
 * Runs the frames on the caller's stack, so `finished` is called before this returns.
 */
#include "backend/MainLoop.h"

namespace engine {

void RunMainLoop(Engine& engine, Backend& backend, int maxFrames, double maxSeconds,
                 std::function<void()> finished) {
    engine.Run(backend, maxFrames, maxSeconds);
    if (finished)
        finished();
}

}  // namespace engine
