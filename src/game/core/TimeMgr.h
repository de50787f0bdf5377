#pragma once
// Delayed and repeating callbacks on the fixed step. Callers name a task by
// its callback: equal callbacks (same object and method) find the same task.

#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "engine/Action.h"

namespace DemoLogic {

class TimeMgr : public Singleton<TimeMgr> {
  public:
    class TimeTask {
      public:
        TimeTask(float timeDelay, bool repeat, engine::Action<> timeTaskCallBack, bool executeNow)
            : _timeDelay(timeDelay),
              _timeDelayOnly(timeDelay),
              _repeat(repeat),
              _timeTaskCallBack(std::move(timeTaskCallBack)),
              _executeNow(executeNow) {}
        TimeTask(float timeDelay, engine::Action<> timeTaskCallBack, bool executeNow)
            : TimeTask(timeDelay, true, std::move(timeTaskCallBack), executeNow) {}

        /// Seconds left until the task fires.
        float timeDelay() const { return _timeDelay; }
        void SettimeDelay(float v) { _timeDelay = v; }
        /// The full period a repeating task is reset to.
        float timeDelayOnly() const { return _timeDelayOnly; }
        bool repeat() const { return _repeat; }
        void Setrepeat(bool v) { _repeat = v; }
        const engine::Action<>& timeTaskCallBack() const { return _timeTaskCallBack; }
        bool pause() const { return _pause; }
        void Setpause(bool v) { _pause = v; }
        bool executeNow() const { return _executeNow; }
        void SetexecuteNow(bool v) { _executeNow = v; }

      private:
        float _timeDelay;
        float _timeDelayOnly;
        bool _repeat;
        engine::Action<> _timeTaskCallBack;
        bool _pause = false;
        bool _executeNow;
    };
    using TaskPtr = std::shared_ptr<TimeTask>;

    void AddTask(float timeDelay, bool repeat, engine::Action<> timeTaskCallback, bool excuteNow);
    void AddTask(TaskPtr taskToAdd);
    bool ContainsTask(const engine::Action<>& action) const;
    bool RemoveTask(const engine::Action<>& taskToRemove);
    bool PauseTask(const engine::Action<>& taskToRemove);
    bool ResumeTask(const engine::Action<>& taskToRemove);
    bool ResumeTask(const engine::Action<>& taskToRemove, float time);
    void ClearAllTask();

    /// One walk of the task list with a step of `dt` seconds.
    void Tick(float dt);
    std::size_t TaskCount() const { return taskList.size(); }

  protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    /// Index of the first task whose callback equals `action`, or -1.
    int Find(const engine::Action<>& action) const;
    /// The task of `action`; null, and `notFound` logged as an error, when
    /// there is none (an empty list or a null action log nothing).
    TimeTask* FindOrLog(const engine::Action<>& action, const char* notFound);

    std::vector<TaskPtr> taskList;
    std::vector<TaskPtr> willRemove;
};

}  // namespace DemoLogic
