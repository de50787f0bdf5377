#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {
namespace {

struct Running {
    RoutineId id;
    Routine::Handle handle;
    Component* owner;
    Ref<Component> ownerRef;
    bool stopped = false;
    bool running = false;
};

void Kill(Running& r);

/// The world's running routines, kept by the scene; what is left when the
/// world ends is stopped with it.
struct RoutineList {
    std::vector<std::unique_ptr<Running>> list;
    RoutineList() = default;
    RoutineList(const RoutineList&) = delete;
    RoutineList& operator=(const RoutineList&) = delete;
    ~RoutineList() {
        for (auto& r : list)
            if (!r->stopped)
                Kill(*r);
    }
};

std::vector<std::unique_ptr<Running>>& Routines() {
    return Scene::Current().State<RoutineList>().list;
}
// Ids are never reused, so a stale id stops nothing.
RoutineId g_NextId = 1;

/// Resumes once; false when the routine has finished.
void Kill(Running& r) {
    r.stopped = true;
    // A frame may not be destroyed while it is executing, so a routine that stops itself, or is
    // stopped by something it calls, is only marked here.
    if (r.running)
        return;  // destroyed by Step once it yields
    if (r.handle)
        r.handle.destroy();
    r.handle = {};
}

bool Step(Running& r) {
    r.handle.promise().wait = Routine::WaitKind::None;
    r.running = true;
    r.handle.resume();
    r.running = false;
    if (r.stopped) {
        Kill(r);
        return true;  // already stopped; nothing more to do
    }
    return !r.handle.done();
}

}  // namespace

// The coroutine goes on to its final suspend after this returns, so done() is true and Step
// reports a finished routine.
void Routine::promise_type::unhandled_exception() {
    LogError("Exception in a routine: " + DescribeException(std::current_exception()));
}

RoutineId StartRoutine(Component* owner, Routine routine) {
    auto handle = routine.Release();
    if (!handle)
        return 0;
    auto r = std::make_unique<Running>(Running{g_NextId++, handle, owner, Ref<Component>(owner)});
    Running& ref = *r;
    const RoutineId id = ref.id;
    Routines().push_back(std::move(r));
    // Runs synchronously up to its first wait.
    if (!Step(ref))
        Kill(ref);
    return id;
}

void StopRoutine(RoutineId id) {
    for (auto& r : Routines())
        if (r->id == id && !r->stopped)
            Kill(*r);
}

void StopRoutinesOf(Component* owner) {
    for (auto& r : Routines())
        if (r->owner == owner && !r->stopped)
            Kill(*r);
}

void UpdateRoutines(float dt) {
    auto& routines = Routines();
    const size_t count = routines.size();  // routines started now wait for the next frame
    for (size_t i = 0; i < count && i < routines.size(); ++i) {
        Running& r = *routines[i];
        if (r.stopped)
            continue;
        if (r.owner && (!r.ownerRef || !r.owner->isActiveAndEnabled())) {
            Kill(r);
            continue;
        }
        auto& p = r.handle.promise();
        bool resume = false;
        switch (p.wait) {
            case Routine::WaitKind::None:
            case Routine::WaitKind::Frames:
                resume = --p.frames <= 0;
                break;
            case Routine::WaitKind::Seconds:
                p.seconds -= dt;
                resume = p.seconds <= 1e-6f;  // float sums of frame times land a hair short
                break;
            case Routine::WaitKind::Until: {
                bool ok = false;
                Guarded("routine wait condition", [&] { ok = p.until && p.until(); });
                resume = ok;
                break;
            }
        }
        if (resume && !Step(r))
            Kill(r);
    }
    std::erase_if(routines, [](const auto& r) { return r->stopped; });
}

void ClearRoutines() {
    auto& routines = Routines();
    for (auto& r : routines)
        if (!r->stopped)
            Kill(*r);
    routines.clear();
}

std::size_t RoutineCount() {
    const auto& routines = Routines();
    return static_cast<std::size_t>(
        std::count_if(routines.begin(), routines.end(), [](const auto& r) { return !r->stopped; }));
}

}  // namespace engine
