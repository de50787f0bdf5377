#pragma once
// The world and its frame loop.
//
// One frame: deliver queued messages; poll input; fixed steps (accumulator,
// 0.02 s each); Start of new components; Update; routines; tweens; LateUpdate;
// audio; deferred destroys; draw and present; idle work. Headless, every frame is exactly 1/60 s (or
// the frame time asked for), so runs repeat exactly.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace engine {

/// Where a system runs within the frame.
enum class FramePhase {
    PreUpdate,  ///< after input, before fixed steps: async completions
    Tweens,     ///< after routines, before LateUpdate
    PostLate,   ///< after LateUpdate: audio, trace
    Render,     ///< after deferred destroys: build and present the frame
    Idle,       ///< after the present: work the shown frame does not wait for (the save's write)
};

/// What the frame loop needs from a window or a headless run.
class Backend {
  public:
    virtual ~Backend() = default;
    /// Seconds of the frame about to run (headless: fixed).
    virtual float NextFrameDelta() = 0;
    /// Reads window, keyboard and touch events into Input and the app hooks.
    virtual void PollEvents() {}
    /// Draws and presents the frame that just ran.
    virtual void Present() {}
    virtual bool IsHeadless() const { return true; }
};

struct EngineConfig {
    float fixedStep = 0.02f;
    /// The largest frame time the loop accepts (a stall does not warp the game).
    float maximumDeltaTime = 1.0f / 3.0f;
    /// The app's sorting layers in drawing order (SortingLayers::SetNames, by
    /// World); empty: the platform's table, "Default" alone.
    std::vector<std::string> sortingLayers;
};

class Engine {
  public:
    /// Makes a fresh world: a scene, which keeps the world's time, input,
    /// application state, routines, messages, tweens, UI pointers and scene
    /// singletons (Scene::State), and becomes the current one. No system of
    /// the platform's modules runs in it: World adds those.
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine: the newest alive (one that ends hands back to the
    /// one made before it), or null.
    static Engine* Current();
    Scene& scene() { return *m_Scene; }

    /// Runs one frame of `dt` seconds (unscaled).
    void RunFrame(float dt);
    /// Runs frames from `backend` until the app quits, `maxFrames` frames ran
    /// (0: no limit) or `maxSeconds` of game time passed (0: no limit); then
    /// runs the quit hooks. Returns the frames run.
    int Run(Backend& backend, int maxFrames = 0, double maxSeconds = 0);
    /// Runs the app's quit hooks once (the save is written there).
    void DispatchQuit();

    /// Adds a system; returns an id for RemoveSystem.
    int AddSystem(FramePhase phase, std::function<void(float dt)> fn);
    void RemoveSystem(int id);

    Backend* backend() const { return m_Backend; }
    /// Wall-clock seconds since the running frame began.
    double FrameElapsed() const;
    /// The backend that frames run by hand (RunFrame) poll and present
    /// through, as Run's do; null: none.
    void SetBackend(Backend* backend) { m_Backend = backend; }

  private:
    void RunSystems(FramePhase phase, float dt);

    struct System {
        int id;
        FramePhase phase;
        std::function<void(float)> fn;
    };
    EngineConfig m_Config;
    std::unique_ptr<Scene> m_Scene;
    std::vector<System> m_Systems;
    int m_NextSystemId = 1;
    double m_FixedAccumulator = 0;
    bool m_QuitDispatched = false;
    Backend* m_Backend = nullptr;
    std::chrono::steady_clock::time_point m_FrameStart{};
};

}  // namespace engine
