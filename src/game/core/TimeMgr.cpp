/*
 * Counts down a list of timed callbacks, one step per fixed update, and runs those whose time has
 * run out. Tasks enter through AddTask, and Tick lowers each unpaused task's time left, fires it
 * at zero or below, then reloads or drops it. The lookup methods go through Find, which compares
 * callbacks, so a task is addressed by what it calls. Everything shares taskList, whose order is
 * the firing order.
 */
#include "core/TimeMgr.h"

#include <algorithm>

#include "core/Tools.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace DemoLogic {

void TimeMgr::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void TimeMgr::FixedUpdate() {
    Tick(engine::Time::FixedDeltaTime());
}

void TimeMgr::OnDestroy() {
    // Marks the world's slot destroyed, so Instance() gives null from here on instead of creating
    // a new manager.
    Singleton<TimeMgr>::OnDestroy();
    taskList.clear();
    willRemove.clear();
}

void TimeMgr::AddTask(float timeDelay, bool repeat, engine::Action<> timeTaskCallback,
                      bool excuteNow) {
    AddTask(std::make_shared<TimeTask>(timeDelay, repeat, std::move(timeTaskCallback), excuteNow));
}

void TimeMgr::AddTask(TaskPtr taskToAdd) {
    // Only the same task object is refused; two tasks with equal callbacks can coexist, and
    // lookups then reach the first.
    if (!taskToAdd || std::find(taskList.begin(), taskList.end(), taskToAdd) != taskList.end())
        return;
    taskList.push_back(taskToAdd);
    // This call is extra: the delay still runs in full and fires the callback again.
    if (taskToAdd->executeNow())
        Tools::Notify(taskToAdd->timeTaskCallBack());
}

int TimeMgr::Find(const engine::Action<>& action) const {
    for (size_t i = 0; i < taskList.size(); ++i)
        if (taskList[i]->timeTaskCallBack() == action)
            return static_cast<int>(i);
    return -1;
}

bool TimeMgr::ContainsTask(const engine::Action<>& action) const {
    if (taskList.empty() || !action)
        return false;
    return Find(action) >= 0;
}

bool TimeMgr::RemoveTask(const engine::Action<>& taskToRemove) {
    if (taskList.empty() || !taskToRemove)
        return false;
    const int i = Find(taskToRemove);
    if (i < 0)
        return false;
    taskList.erase(taskList.begin() + i);
    return true;
}

TimeMgr::TimeTask* TimeMgr::FindOrLog(const engine::Action<>& action, const char* notFound) {
    if (taskList.empty() || !action)
        return nullptr;
    const int i = Find(action);
    if (i < 0) {
        engine::LogError(notFound);
        return nullptr;
    }
    return taskList[static_cast<size_t>(i)].get();
}

bool TimeMgr::PauseTask(const engine::Action<>& taskToRemove) {
    TimeTask* task = FindOrLog(taskToRemove, "没有找到该任务，暂停失败");
    if (task)
        task->Setpause(true);
    return task != nullptr;
}

bool TimeMgr::ResumeTask(const engine::Action<>& taskToRemove) {
    TimeTask* task = FindOrLog(taskToRemove, "没有找到该任务，继续失败");
    if (task)
        task->Setpause(false);
    return task != nullptr;
}

bool TimeMgr::ResumeTask(const engine::Action<>& taskToRemove, float time) {
    TimeTask* task = FindOrLog(taskToRemove, "没有找到该任务，继续失败");
    if (!task)
        return false;
    // Only the time left changes; a repeating task goes back to its original period after firing.
    task->SettimeDelay(time);
    task->Setpause(false);
    return true;
}

void TimeMgr::ClearAllTask() {
    taskList.clear();
}

void TimeMgr::Tick(float dt) {
    willRemove.clear();
    // The count is read at every step: tasks added by a callback run in this walk.
    for (size_t i = 0; i < taskList.size(); ++i) {
        TaskPtr task = taskList[i];  // a callback may drop it from the list
        if (task->pause())
            continue;
        task->SettimeDelay(task->timeDelay() - dt);
        if (task->timeDelay() > 0)
            continue;
        Tools::Notify(task->timeTaskCallBack());
        // Overshoot is not carried over: period 0.05 with step 0.02 fires on every third step.
        if (task->repeat())
            task->SettimeDelay(task->timeDelayOnly());
        else
            willRemove.push_back(task);
    }
    for (const auto& t : willRemove) {
        // Searched afresh because a callback may already have removed the task.
        auto it = std::find(taskList.begin(), taskList.end(), t);
        if (it != taskList.end())
            taskList.erase(it);
    }
}

}  // namespace DemoLogic
