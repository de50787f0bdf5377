/*
 * Keeps one file-local clock that the static accessors read. BeginFrame advances it, and DeltaTime
 * then answers from it. EnterFixedStep and LeaveFixedStep only switch which step DeltaTime
 * reports, so fixed steps add nothing to the totals.
 */
#include "engine/Time.h"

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

TimeState g_Time;

}  // namespace

float Time::DeltaTime() {
    return g_Time.inFixed ? g_Time.fixedDelta : g_Time.delta;
}
float Time::UnscaledDeltaTime() {
    return g_Time.unscaledDelta;
}
float Time::FixedDeltaTime() {
    return g_Time.fixedDelta;
}
void Time::SetFixedDeltaTime(float step) {
    if (step > 0)
        g_Time.fixedDelta = step;
}
float Time::TimeScale() {
    return g_Time.scale;
}
void Time::SetTimeScale(float scale) {
    g_Time.scale = scale < 0 ? 0 : scale;
}
int Time::FrameCount() {
    return g_Time.frame;
}
double Time::TimeSinceStart() {
    return g_Time.time;
}
double Time::UnscaledTimeSinceStart() {
    return g_Time.unscaledTime;
}

void Time::BeginFrame(float unscaledDt) {
    g_Time.unscaledDelta = unscaledDt;
    // The scale is read here, so a later SetTimeScale reaches delta with the next BeginFrame. At
    // scale 0.5, a 0.02 s frame adds 0.01 to time and 0.02 to unscaledTime.
    g_Time.delta = unscaledDt * g_Time.scale;
    g_Time.time += g_Time.delta;
    g_Time.unscaledTime += unscaledDt;
    ++g_Time.frame;
}

void Time::EnterFixedStep() {
    g_Time.inFixed = true;
}
void Time::LeaveFixedStep() {
    g_Time.inFixed = false;
}

void Time::Reset() {
    // The fixed step outlives a reset, while the scale returns to 1.
    const float fixed = g_Time.fixedDelta;
    g_Time = TimeState{};
    g_Time.fixedDelta = fixed;
}

}  // namespace engine
