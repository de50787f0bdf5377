/*
 * Tests a timer manager that counts tasks down by the step passed to Tick and runs their callbacks
 * when due. Most tests call Tick directly with chosen steps, and the last one lets the engine's
 * fixed step drive it. Tasks are found again by comparing callbacks, and they sit in a list that
 * Tick walks by index, so changes made from inside a callback affect the walk in progress. Fired
 * names, tick numbers and log lines are gathered in the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "World.h"
#include "core/TimeMgr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace {

using DemoLogic::TimeMgr;

struct Counter {
    std::string name;
    std::vector<std::string>* log = nullptr;
    void Fire() { log->push_back(name); }
    // Builds a new Action on each call. Lookups still match, because two Actions made from the
    // same object and method compare equal. The Action keeps a pointer to this Counter, so the
    // Counter must stay in place while its task can fire.
    engine::Action<> Callback() { return engine::Action<>(this, &Counter::Fire); }
};

class TimeMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        m_Sink = engine::AddLogSink([this](engine::LogLevel level, const std::string& line) {
            // Errors get the prefix "E " and every other level "I ", so one string comparison
            // checks both level and text.
            errors.push_back((level == engine::LogLevel::Error ? "E " : "I ") + line);
        });
        mgr = TimeMgr::Instance();
    }
    void TearDown() override {
        engine::RemoveLogSink(m_Sink);
        engine::SetLogToStderr(true);
    }

    // The Counter writes into the fixture's `fired`, so the names of several counters end up in
    // one list in firing order.
    Counter Make(const std::string& name) { return Counter{name, &fired}; }
    /// Ticks with a 0.25 s step and notes which tick number each fire came in.
    void TickTimes(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted up before the tick, so a callback that reads tickNo sees the number of the
            // tick it fires in, starting at 1.
            ++tickNo;
            mgr->Tick(0.25f);
        }
    }

    engine::World engine;
    TimeMgr* mgr = nullptr;
    std::vector<std::string> fired;
    std::vector<std::string> errors;
    int tickNo = 0;

  private:
    int m_Sink = 0;
};

TEST_F(TimeMgrTest, OneShotOfZeroDelayFiresOnTheNextTickAndIsGone) {
    Counter once = Make("once");
    mgr->AddTask(0, false, once.Callback(), false);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(mgr->ContainsTask(once.Callback()));
    mgr->Tick(0.02f);
    // The second tick would add another "once" if the task were still in the list.
    mgr->Tick(0.02f);
    EXPECT_EQ(fired, (std::vector<std::string>{"once"}));
    EXPECT_FALSE(mgr->ContainsTask(once.Callback()));
}

TEST_F(TimeMgrTest, RepeatingTaskFiresEveryPeriodWithoutCarryingOvershoot) {
    std::vector<int> at;
    mgr->AddTask(1, true, engine::Action<>([&] { at.push_back(tickNo); }), false);
    TickTimes(8);
    // A period of 1 s at 0.25 s per tick is due on every fourth tick. 0.25 is exact in binary, so
    // no rounding shifts the tick.
    EXPECT_EQ(at, (std::vector<int>{4, 8}));

    // 0.7 s steps overshoot a 1 s period by 0.4 s; each period starts from full
    // (carrying the overshoot would fire on ticks 2, 3, 5, 6, 8).
    at.clear();
    // Without this the first repeating task would go on writing into the same list.
    mgr->ClearAllTask();
    mgr->AddTask(1, true, engine::Action<>([&] { at.push_back(tickNo); }), false);
    tickNo = 0;
    for (int i = 0; i < 8; ++i) {
        ++tickNo;
        mgr->Tick(0.7f);
    }
    // Two steps make 1.4 s, the first sum to reach 1 s, and the countdown then restarts at 1 s.
    EXPECT_EQ(at, (std::vector<int>{2, 4, 6, 8}));
}

TEST_F(TimeMgrTest, ExecuteNowFiresAtOnceAndAgainWhenDue) {
    Counter now = Make("now");
    // The immediate call comes on top of the timed one and does not shorten it: 0.5 s is still two
    // ticks away.
    mgr->AddTask(0.5f, false, now.Callback(), true);
    EXPECT_EQ(fired, (std::vector<std::string>{"now"}));
    TickTimes(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "now"}));
    EXPECT_EQ(mgr->TaskCount(), 0u);
}

TEST_F(TimeMgrTest, SameTaskObjectOnceButEqualCallbacksTwice) {
    Counter c = Make("c");
    auto task = std::make_shared<TimeMgr::TimeTask>(0.25f, false, c.Callback(), false);
    mgr->AddTask(task);
    // The same task object is refused the second time and a null task is ignored, so one task
    // remains.
    mgr->AddTask(task);
    mgr->AddTask(nullptr);
    EXPECT_EQ(mgr->TaskCount(), 1u);

    mgr->AddTask(0.5f, false, c.Callback(), false);
    EXPECT_EQ(mgr->TaskCount(), 2u);
    EXPECT_TRUE(mgr->RemoveTask(c.Callback()));  // takes the first, the task object
    EXPECT_EQ(mgr->TaskCount(), 1u);
    // The 0.25 s task object has been removed, so the 0.5 s task with the equal callback fires
    // once, on the second tick.
    TickTimes(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"c"}));
}

TEST_F(TimeMgrTest, TwoArgumentConstructorRepeats) {
    Counter c = Make("c");
    // No repeat flag is passed, yet three ticks of 0.25 s give three fires.
    mgr->AddTask(std::make_shared<TimeMgr::TimeTask>(0.25f, c.Callback(), false));
    TickTimes(3);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimeMgrTest, PausedTaskKeepsItsDelayUntilResumed) {
    Counter p = Make("p");
    mgr->AddTask(1, false, p.Callback(), false);
    // Two ticks use up 0.5 s of the 1 s delay. The ten ticks while paused take nothing off, so two
    // more are needed after resuming.
    TickTimes(2);
    EXPECT_TRUE(mgr->PauseTask(p.Callback()));
    TickTimes(10);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(mgr->ResumeTask(p.Callback()));
    TickTimes(1);
    EXPECT_TRUE(fired.empty());
    TickTimes(1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimeMgrTest, ResumeWithATimeSetsTheRemainingDelay) {
    Counter p = Make("p");
    mgr->AddTask(10, false, p.Callback(), false);
    mgr->PauseTask(p.Callback());
    // The 0.5 s replaces the 10 s still left and is not added to it.
    EXPECT_TRUE(mgr->ResumeTask(p.Callback(), 0.5f));
    TickTimes(1);
    EXPECT_TRUE(fired.empty());
    TickTimes(1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimeMgrTest, LookUpMissesReturnFalseAndLogOnlyForPauseAndResume) {
    Counter known = Make("known");
    Counter other = Make("other");
    struct Case {
        const char* what;
        bool emptyList;
        bool nullCallback;
        const char* expectedLog;  // null: no line
    };
    // An empty list or a null callback fails silently. A search of a filled list that finds
    // nothing logs an error for pause and resume, but not for remove and contains.
    const Case cases[] = {
        {"pause", true, false, nullptr},
        {"pause", false, true, nullptr},
        {"pause", false, false, "E 没有找到该任务，暂停失败"},
        {"resume", true, false, nullptr},
        {"resume", false, false, "E 没有找到该任务，继续失败"},
        {"resumeAt", true, false, nullptr},
        {"resumeAt", false, false, "E 没有找到该任务，继续失败"},
        {"remove", false, false, nullptr},
        {"remove", true, false, nullptr},
        {"contains", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.emptyList ? " on an empty list" : "") +
                     (c.nullCallback ? " with null" : ""));
        mgr->ClearAllTask();
        if (!c.emptyList)
            mgr->AddTask(1, false, known.Callback(), false);
        errors.clear();
        // In the filled list waits `known`, so a lookup with `other` has a task to compare with
        // and still misses.
        const engine::Action<> cb = c.nullCallback ? engine::Action<>() : other.Callback();
        const std::string what = c.what;
        // Any name not listed here falls through to ContainsTask, which is how the "contains" row
        // is run.
        const bool result = what == "pause"      ? mgr->PauseTask(cb)
                            : what == "resume"   ? mgr->ResumeTask(cb)
                            : what == "resumeAt" ? mgr->ResumeTask(cb, 1)
                            : what == "remove"   ? mgr->RemoveTask(cb)
                                                 : mgr->ContainsTask(cb);
        EXPECT_FALSE(result);
        if (c.expectedLog)
            EXPECT_EQ(errors, (std::vector<std::string>{c.expectedLog}));
        else
            EXPECT_TRUE(errors.empty());
    }
}

TEST_F(TimeMgrTest, ThrowingCallbackIsLoggedAndItsOneShotStillRemoved) {
    Counter after = Make("after");
    // The throwing task comes first, so "after" proves that the walk goes on past the exception.
    // It also shows that dropping a finished one-shot does not skip its neighbour, unlike a
    // removal made by a callback.
    mgr->AddTask(0, false, engine::Action<>([] { throw std::runtime_error("bad tick"); }), false);
    mgr->AddTask(0, false, after.Callback(), false);
    mgr->Tick(0.02f);
    EXPECT_EQ(fired, (std::vector<std::string>{"after"}));
    EXPECT_EQ(mgr->TaskCount(), 0u);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix; the message text is checked separately.
    EXPECT_EQ(errors[0].rfind("E action通知异常-->", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("bad tick"), std::string::npos);
}

TEST_F(TimeMgrTest, TaskAddedDuringTheTickCountsDownInTheSameWalk) {
    Counter late = Make("late");
    mgr->AddTask(0, false, engine::Action<>([&] {
                     fired.push_back("adder");
                     mgr->AddTask(0.25f, false, late.Callback(), false);
                 }),
                 false);
    // The new task goes behind the adder and is reached by the same walk, so this one step of 0.25
    // s already uses up its whole delay.
    mgr->Tick(0.25f);
    EXPECT_EQ(fired, (std::vector<std::string>{"adder", "late"}));
    EXPECT_EQ(mgr->TaskCount(), 0u);
}

// Index walk: removing a task shifts the later ones down, so the one right
// behind the removed slot waits for the next tick.
TEST_F(TimeMgrTest, RemovalDuringTheTickSkipsTheNextTaskForThisTick) {
    Counter first = Make("first"), second = Make("second"), third = Make("third");
    mgr->AddTask(0.25f, true, first.Callback(), false);
    mgr->AddTask(0.25f, true, engine::Action<>([&] {
                     fired.push_back("remover");
                     mgr->RemoveTask(first.Callback());
                 }),
                 false);
    mgr->AddTask(0.25f, true, second.Callback(), false);
    mgr->AddTask(0.25f, true, third.Callback(), false);
    mgr->Tick(0.25f);
    // The walk stands at slot 1, the remover. Once slot 0 is gone, "second" moves from slot 2 to
    // slot 1 and the walk goes on at slot 2, which now holds "third".
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "remover", "third"}));
    fired.clear();
    mgr->Tick(0.25f);
    EXPECT_EQ(fired, (std::vector<std::string>{"remover", "second", "third"}));
}

TEST_F(TimeMgrTest, ClearDuringTheTickEndsTheWalk) {
    Counter early = Make("early"), after = Make("after");
    mgr->AddTask(0, false, early.Callback(), false);
    mgr->AddTask(0, false, engine::Action<>([&] {
                     fired.push_back("clearer");
                     mgr->ClearAllTask();
                 }),
                 false);
    mgr->AddTask(0, false, after.Callback(), false);
    mgr->Tick(0.02f);
    // "after" was still ahead of the walk when the list was emptied, so it must not run.
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "clearer"}));
    EXPECT_EQ(mgr->TaskCount(), 0u);

    // The manager keeps working after the cleared walk.
    mgr->AddTask(0, false, after.Callback(), false);
    mgr->Tick(0.02f);
    EXPECT_EQ(fired.back(), "after");
}

TEST_F(TimeMgrTest, RunsOnTheEnginesFixedStepAndStopsWhenDestroyed) {
    engine.RunFrame(1.0f / 60);  // the manager's first frame: it starts ticking from now
    Counter c = Make("c");
    mgr->AddTask(0.1f, true, c.Callback(), false);
    // The sixth step leaves a margin, because five steps of 0.02 s may add up to slightly less
    // than 0.1 s in floating point. A second fire would need about 0.2 s.
    for (int i = 0; i < 6; ++i)
        engine.RunFrame(0.02f);  // 0.12 s of fixed steps
    EXPECT_EQ(fired.size(), 1u);

    engine::Destroy(mgr->gameObject());
    engine.RunFrame(0.02f);
    EXPECT_EQ(TimeMgr::Instance(), nullptr);
    // Another 0.2 s is longer than a full period, so a manager still ticking would fire again.
    for (int i = 0; i < 10; ++i)
        engine.RunFrame(0.02f);
    EXPECT_EQ(fired.size(), 1u);
}

}  // namespace
