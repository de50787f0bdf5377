// On a page the browser calls one frame per animation frame; under node the
// loop is ours, as on the desktop.
#include <emscripten.h>

#include <memory>

#include "backend/MainLoop.h"
#include "engine/Application.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct PageLoop {
    Engine* engine;
    Backend* backend;
    int maxFrames;
    double maxSeconds;
    std::function<void()> finished;
    int frames = 0;
};

bool InBrowser() {
    return EM_ASM_INT({ return typeof window !== 'undefined' ? 1 : 0; }) != 0;
}

void Tick(void* arg) {
    auto* loop = static_cast<PageLoop*>(arg);
    loop->engine->RunFrame(loop->backend->NextFrameDelta());
    ++loop->frames;
    const bool done = Application::QuitRequested() ||
                      (loop->maxFrames > 0 && loop->frames >= loop->maxFrames) ||
                      (loop->maxSeconds > 0 && Time::TimeSinceStart() + 1e-9 >= loop->maxSeconds);
    if (!done)
        return;
    emscripten_cancel_main_loop();
    loop->engine->DispatchQuit();
    loop->engine->SetBackend(nullptr);
    if (loop->finished)
        loop->finished();
    delete loop;
}

}  // namespace

void RunMainLoop(Engine& engine, Backend& backend, int maxFrames, double maxSeconds,
                 std::function<void()> finished) {
    if (!InBrowser()) {
        engine.Run(backend, maxFrames, maxSeconds);
        if (finished)
            finished();
        return;
    }
    engine.SetBackend(&backend);
    auto* loop = new PageLoop{&engine, &backend, maxFrames, maxSeconds, std::move(finished)};
    // 0: the browser's frame rate; true: leave the caller's stack for good.
    emscripten_set_main_loop_arg(Tick, loop, 0, true);
}

}  // namespace engine
