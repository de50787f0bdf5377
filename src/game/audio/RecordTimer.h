#pragma once
// The end timer of a once-played clip record, kept the same way by the effect
// and the music players: a TimeMgr task named by the record's own callback.

#include "core/TimeMgr.h"
#include "engine/Action.h"

namespace DemoLogic::audio_detail {

/// For pausing, resuming and removing: never builds a timer manager (teardown runs here too).
inline TimeMgr* ExistingTimers() {
    return TimeMgr::Exists() ? TimeMgr::Instance() : nullptr;
}

/// The source of a record now stands at `at` seconds of a clip `length` long.
/// Before the end, the record's task is re-armed for the rest and the result
/// is true; at or past it the task goes and the result is false: the record
/// ends now.
inline bool MoveEnd(const engine::Action<>& task, float at, float length) {
    TimeMgr* timers = ExistingTimers();
    if (at >= length) {
        if (timers)
            timers->RemoveTask(task);
        return false;
    }
    if (timers)
        timers->ResumeTask(task, length - at);
    return true;
}

}  // namespace DemoLogic::audio_detail
