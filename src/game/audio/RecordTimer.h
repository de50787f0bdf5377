#pragma once
// What the effect and the music players' clip records do alike: the source
// started from the top, and the end timer of a once-played record, a TimeMgr
// task named by the record's own callback.

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/TimeMgr.h"
#include "engine/Action.h"

namespace DemoLogic::audio_detail {

/// For pausing, resuming and removing: never builds a timer manager (teardown runs here too).
inline TimeMgr* ExistingTimers() {
    return TimeMgr::Exists() ? TimeMgr::Instance() : nullptr;
}

/// Plays `clip` on `src` (when there is one) from its start.
inline void StartSource(engine::AudioSource* src, const std::shared_ptr<engine::AudioClip>& clip,
                        bool loop, float volume) {
    if (!src)
        return;
    src->SetClip(clip);
    src->SetLoop(loop);
    src->SetVolume(volume);
    src->SetTime(0);
    src->Play();
}

/// The end of a once-played record that (re)starts from the top: a running
/// one's end moves with the restart, a stopped one gets its task.
inline void ArmEnd(const engine::Action<>& task, float length, bool& stop, bool& paused) {
    if (!stop) {
        if (auto* timers = ExistingTimers())
            timers->ResumeTask(task, length);
    } else {
        TimeMgr::Instance()->AddTask(length, false, task, false);
        stop = false;
    }
    paused = false;
}

/// Holds a playing once-played record's end while it is paused.
inline void PauseEnd(const engine::Action<>& task, bool loop, bool& paused, bool stop) {
    if (loop || paused || stop)
        return;
    if (auto* timers = ExistingTimers())
        timers->PauseTask(task);
    paused = true;
}

/// Lets a paused once-played record's end run on.
inline void ResumeEnd(const engine::Action<>& task, bool loop, bool& paused, bool stop) {
    if (loop || !paused || stop)
        return;
    if (auto* timers = ExistingTimers())
        timers->ResumeTask(task);
    paused = false;
}

/// Drops a once-played record's end: it will not fire.
inline void RemoveEnd(const engine::Action<>& task, bool loop, bool& stop) {
    if (loop || stop)
        return;
    if (auto* timers = ExistingTimers())
        timers->RemoveTask(task);
    stop = true;
}

/// A position to continue at: `timer` seconds, never before the start.
inline float ResumePosition(float timer) {
    return std::isfinite(timer) ? std::max(0.0f, timer) : 0.0f;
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

/// A record whose source now stands at `at` seconds plays on from there: a
/// once-played one's end follows the position, and at or past the clip's end
/// the record ends here (its `end` task runs now) rather than "play" on. The
/// record may be gone when this returns.
inline void ContinueAt(const engine::Action<>& end, float at, float length, bool loop, bool stop,
                       bool& paused) {
    if (!loop && !stop && !MoveEnd(end, at, length)) {
        end();
        return;
    }
    paused = false;
}

}  // namespace DemoLogic::audio_detail
