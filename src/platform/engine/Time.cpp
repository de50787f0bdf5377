/*
 * Keeps a clock in the current scene's state, so switching scenes switches clocks; BeginFrame
 * advances it once a frame and the getters read it.
 */
#include "engine/Time.h"

#include "engine/Scene.h"

namespace engine {
namespace {

struct TimeState {
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float scale = 1;
    int frame = 0;
    double time = 0;
    double unscaledTime = 0;
    bool inFixed = false;
};

/// The world's clock, kept by the scene.
TimeState& T() {
    return Scene::Current().State<TimeState>();
}

}  // namespace

float Time::DeltaTime() {
    const TimeState& t = T();
    // Between EnterFixedStep and LeaveFixedStep callers get the fixed step, so the same movement
    // code works in both phases.
    return t.inFixed ? t.fixedDelta : t.delta;
}
float Time::UnscaledDeltaTime() {
    return T().unscaledDelta;
}
float Time::FixedDeltaTime() {
    return T().fixedDelta;
}
void Time::SetFixedDeltaTime(float step) {
    // Zero, negative and NaN steps are ignored.
    if (step > 0)
        T().fixedDelta = step;
}
float Time::TimeScale() {
    return T().scale;
}
void Time::SetTimeScale(float scale) {
    T().scale = scale < 0 ? 0 : scale;
}
int Time::FrameCount() {
    return T().frame;
}
double Time::TimeSinceStart() {
    return T().time;
}
double Time::UnscaledTimeSinceStart() {
    return T().unscaledTime;
}

void Time::BeginFrame(float unscaledDt) {
    TimeState& t = T();
    t.unscaledDelta = unscaledDt;
    // A later scale change takes effect at the next BeginFrame. A 0.02 frame at scale 0.5 adds
    // 0.01 to time.
    t.delta = unscaledDt * t.scale;
    t.time += t.delta;
    t.unscaledTime += unscaledDt;
    ++t.frame;
}

void Time::EnterFixedStep() {
    T().inFixed = true;
}
void Time::LeaveFixedStep() {
    T().inFixed = false;
}

}  // namespace engine
