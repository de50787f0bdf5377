/*
 * Drives a world frame by frame. RunFrame takes one time step through messages, input, fixed
 * steps, updates and presenting, with registered systems run by phase in between. Run repeats that
 * on a backend until a quit or a limit, then sends the quit hooks once. Live engines sit in a list
 * whose last entry is the current one.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {
namespace {
/// Every engine alive, oldest first: the newest is the running one.
std::vector<Engine*>& LiveEngines() {
    static auto* engines = new std::vector<Engine*>();  // outlives static worlds
    return *engines;
}
}  // namespace

Engine::Engine(EngineConfig config) : m_Config(config) {
    // The scene keeps the world's state (time, input, application state,
    // routines, messages, tweens, singletons), so a new one starts them over.
    m_Scene = std::make_unique<Scene>();
    LiveEngines().push_back(this);
    // Needs the new scene in place, since the step belongs to the current world's time.
    Time::SetFixedDeltaTime(config.fixedStep);
}

Engine::~Engine() {
    {
        // The engine being destroyed need not be the newest, so its own scene is entered to make
        // the clearing act on its world. The block ends the guard before the scene is destroyed.
        const Scene::Entered own(*m_Scene);
        m_Scene->Clear();
        ClearRoutines();
        ClearMessages();
        m_Systems.clear();
    }
    m_Scene.reset();
    std::erase(LiveEngines(), this);
}

Engine* Engine::Current() {
    const auto& live = LiveEngines();
    return live.empty() ? nullptr : live.back();
}

int Engine::AddSystem(FramePhase phase, std::function<void(float)> fn) {
    m_Systems.push_back({m_NextSystemId, phase, std::move(fn)});
    return m_NextSystemId++;
}

void Engine::RemoveSystem(int id) {
    std::erase_if(m_Systems, [&](const System& s) { return s.id == id; });
}

void Engine::RunSystems(FramePhase phase, float dt) {
    // Works on a copy so a system may add or remove systems while running; the change shows from
    // the next phase, and one removed meanwhile still runs in this one.
    const auto systems = m_Systems;
    for (const auto& s : systems)
        if (s.phase == phase)
            Guarded("frame system", [&] { s.fn(dt); });
}

void Engine::RunFrame(float dt) {
    m_FrameStart = std::chrono::steady_clock::now();
    // Negative time becomes 0, and with the default limit a 2 s stall counts as a third of a
    // second.
    dt = std::clamp(dt, 0.0f, m_Config.maximumDeltaTime);
    Time::BeginFrame(dt);
    const float scaled = Time::DeltaTime();

    DeliverMessages();
    if (m_Backend)
        m_Backend->PollEvents();
    Input::BeginFrame(dt);
    RunSystems(FramePhase::PreUpdate, scaled);

    // Fixed steps; a tiny tolerance keeps 0.02 s steps from slipping on float sums.
    const double step = Time::FixedDeltaTime();
    // The remainder carries over: at 1/60 s a frame and 0.02 s a step, the first frame runs no
    // step and the next five run one each.
    m_FixedAccumulator += scaled;
    while (m_FixedAccumulator + 1e-7 >= step) {
        m_FixedAccumulator -= step;
        Time::EnterFixedStep();
        m_Scene->RunFixedUpdate();
        Time::LeaveFixedStep();
    }
    // The tolerance can leave the sum up to 1e-7 below zero.
    if (m_FixedAccumulator < 0)
        m_FixedAccumulator = 0;

    m_Scene->RunStarts();
    m_Scene->RunUpdate();
    UpdateRoutines(scaled);
    RunSystems(FramePhase::Tweens, scaled);
    m_Scene->RunLateUpdate();
    RunSystems(FramePhase::PostLate, scaled);
    m_Scene->FlushDestroyed();
    RunSystems(FramePhase::Render, scaled);
    if (m_Backend)
        m_Backend->Present();
    RunSystems(FramePhase::Idle, scaled);
}

double Engine::FrameElapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_FrameStart).count();
}

int Engine::Run(Backend& backend, int maxFrames, double maxSeconds) {
    m_Backend = &backend;
    int frames = 0;
    while (!Application::QuitRequested()) {
        RunFrame(backend.NextFrameDelta());
        ++frames;
        // Limits are checked after the frame, so at least one runs unless a quit was already
        // requested.
        if (maxFrames > 0 && frames >= maxFrames)
            break;
        // The small margin keeps a float sum just short of the limit from costing an extra frame.
        if (maxSeconds > 0 && Time::TimeSinceStart() + 1e-9 >= maxSeconds)
            break;
    }
    DispatchQuit();
    // Cleared only after the quit hooks, which can still reach the backend. One given earlier
    // through SetBackend is not restored.
    m_Backend = nullptr;
    return frames;
}

void Engine::DispatchQuit() {
    if (m_QuitDispatched)
        return;
    // Set before sending, so a hook that calls back in here does not send it twice.
    m_QuitDispatched = true;
    m_Scene->SendApplicationQuit();
}

}  // namespace engine
