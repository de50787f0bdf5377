#pragma once
// Frame routines as C++20 coroutines.
//
//   engine::Routine Blink(Ref<GameObject> go) {
//       for (int i = 0; i < 7; ++i) { ...; co_await engine::WaitSeconds{0.15f}; }
//   }
//   StartRoutine(this, Blink(...));
//
// A routine runs at once up to its first wait, then once a frame in the
// routines phase (after Update). It stops when its owner is disabled or
// destroyed, or with StopRoutine / StopRoutinesOf.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frames, Seconds, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        int frames = 0;
        float seconds = 0;
        std::function<bool()> until;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle)
                m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (m_Handle)
            m_Handle.destroy();
    }
    Handle Release() { return std::exchange(m_Handle, {}); }

  private:
    explicit Routine(Handle h) : m_Handle(h) {}
    Handle m_Handle;
};

/// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::Frames;
        h.promise().frames = 1;
    }
    void await_resume() const noexcept {}
};

/// Resume once this many seconds of scaled game time have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

/// Resume in the first frame where `pred` holds (checked once a frame).
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred && pred(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().until = pred;
    }
    void await_resume() const noexcept {}
};

/// Identifies a started routine for StopRoutine; 0 is none.
using RoutineId = std::uint64_t;

/// Starts `routine` owned by `owner` (may be null for an unowned routine).
RoutineId StartRoutine(Component* owner, Routine routine);
void StopRoutine(RoutineId id);
void StopRoutinesOf(Component* owner);
/// Advances every waiting routine by one frame of `dt` seconds.
void UpdateRoutines(float dt);
/// Drops every routine (end of a world).
void ClearRoutines();
std::size_t RoutineCount();

}  // namespace engine
