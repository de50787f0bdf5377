/*
 * Runs tweens and sequences against a world with fixed frame lengths and compares values and
 * callback order with hand-computed results. A tween is created through the static Tween
 * functions, set up by chained calls, and then advanced by each RunFrame until it completes, is
 * killed or loses its target. Tests record callbacks by name in a list and collect log lines of
 * warning level or worse in another. The frame lengths are mostly binary fractions such as 0.25 s,
 * so ends and loop borders fall exactly on a frame.
 */
#include "tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Collects log lines and callback names for the test body. Logging to stderr is off because
// several tests provoke problems on purpose.
class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetLogToStderr(false);
        // The sink captures this fixture, so it has to be removed in TearDown; a line logged after
        // the fixture is gone would otherwise write to freed memory. Info lines are left out so
        // that an empty list means no problems.
        m_Sink = AddLogSink([this](LogLevel level, const std::string& line) {
            if (level != LogLevel::Info)
                problems.push_back(line);
        });
    }
    void TearDown() override {
        RemoveLogSink(m_Sink);
        SetLogToStderr(true);
    }

    // Advances the world in equal steps. One frame of 0.3 s and three of 0.1 s are not the same
    // test: the first makes tweens cross several events in one update.
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i)
            world.RunFrame(dt);
    }
    static Transform* NewTransform(const char* name) {
        return GameObject::Create(name)->transform();
    }
    static float X(const Transform* t) { return t->localPosition().x; }
    // Looks for a part of a line, so a test need not repeat the full wording of a message.
    bool Logged(const std::string& part) const {
        for (const auto& line : problems)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The returned action holds its own copy of the name but points back to this fixture, so it
    // must not be called after the test ends.
    Action<> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }

    World world;
    std::vector<std::string> events;
    std::vector<std::string> problems;

  private:
    int m_Sink = 0;
};

TEST_F(TweenTest, ValueFollowsTheClockAndCompletesExactlyAtItsDuration) {
    Transform* t = NewTransform("t");
    auto tween = Tween::LocalMoveX(t, 10.0f, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->OnComplete(Note("complete"))
                     ->OnKill(Note("kill"));
    // The start value is read on the first update, not at creation.
    t->SetLocalPosition({2, 7, 0});
    // The move runs from x = 2 to 10, so a quarter of the time gives 2 + 8 * 0.25 = 4. A start
    // read at creation would have been 0 and given 2.5. Only x is written; the y of 7 set from
    // outside stays.
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 4.0f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 7.0f);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 8.0f);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(tween->IsPlaying());
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 10.0f);
    // Completion comes before the kill, and the kill follows without being asked for, because a
    // finished tween is removed by default.
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(Tween::CountOf(t), 0);
    // Further frames must not call the callbacks a second time.
    Frames(2, 0.25f);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, EasesAtSamplePoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // For example InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it mirrors that to 1 -
    // 0.125. OutBack runs past the end before it settles, hence expected values above 1.
    const Case kCases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBack, 0.8f, 1.0464506f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f);
        // Each ease in the table must start at 0 and end at 1, or a tween would jump at its start
        // or miss its end value.
        EXPECT_FLOAT_EQ(EvaluateEase(c.ease, 0), 0);
        EXPECT_FLOAT_EQ(EvaluateEase(c.ease, 1), 1);
    }
    // A tween eases OutQuad unless told otherwise.
    Transform* t = NewTransform("t");
    // Half of the 1 s has passed: OutQuad gives 0.75 where a linear tween would give 0.5.
    Tween::LocalMoveX(t, 1.0f, 1.0f);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.75f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int frames;  // of 0.25 s; each loop is 1 s
        float expected;
        bool completed;
    };
    // Five frames are 1.25 s, a quarter into the second loop: 0.25 for a restart and 0.75 on the
    // way back of a yoyo. 13 frames are 3.25 s, in the fourth loop, which runs backward. An even
    // number of yoyo loops ends at the start, an odd number at the end.
    const Case kCases[] = {
        {"restart, mid second loop", 2, LoopType::Restart, 5, 0.25f, false},
        {"restart, end", 2, LoopType::Restart, 8, 1.0f, true},
        {"yoyo, on the way back", 2, LoopType::Yoyo, 5, 0.75f, false},
        {"yoyo, back home", 2, LoopType::Yoyo, 8, 0.0f, true},
        {"odd yoyo ends at the end", 3, LoopType::Yoyo, 12, 1.0f, true},
        {"forever yoyo", -1, LoopType::Yoyo, 13, 0.75f, false},
        {"forever restart", -1, LoopType::Restart, 41, 0.25f, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Transform* t = NewTransform(c.name);
        bool completed = false;
        Tween::LocalMoveX(t, 1.0f, 1.0f)
            ->SetEase(Ease::Linear)
            ->SetLoops(c.loops, c.type)
            ->OnComplete([&] { completed = true; });
        Frames(c.frames, 0.25f);
        EXPECT_NEAR(X(t), c.expected, 1e-5f);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(Tween::CountOf(t), c.completed ? 0 : 1);
        // Needed for the cases that do not finish: their callbacks refer to a local of this loop
        // pass, so the tweens must be gone before it ends.
        Tween::KillAll();
    }
}

TEST_F(TweenTest, DelayHandsItsLeftoverToTheTweenAndDefersTheStartValue) {
    Transform* t = NewTransform("t");
    // After two frames, 0.5 s, the delay still holds. The third frame ends it at 0.6 s and passes
    // on the other 0.15 s: 6 + (10 - 6) * 0.15 = 6.6. The start is read when the delay is over, so
    // the position set in between counts.
    Tween::LocalMoveX(t, 10.0f, 1.0f)->SetEase(Ease::Linear)->SetDelay(0.6f);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    t->SetLocalPosition({6, 0, 0});
    Frames(1, 0.25f);  // 0.15 s past the delay, from x = 6
    EXPECT_NEAR(X(t), 6.6f, 1e-5f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    Transform* t = NewTransform("t");
    t->SetLocalPosition({3, 0, 0});
    Tween::LocalMoveX(t, 2.0f, 0.5f)->SetRelative();
    // The scale starts at (1, 1, 1), so the offset (1, 2, 0) ends at (2, 3, 1); the zero leaves z
    // as it was.
    Tween::Scale(t, Vector3(1, 2, 0), 0.5f)->SetRelative();
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 5.0f);
    EXPECT_EQ(t->localScale(), Vector3(2, 3, 1));
}

TEST_F(TweenTest, ValueTweensOfEachTypeAndTheirTargets) {
    float counter = 0;
    Vector2 size;
    Color color = Color::White();
    auto* owner = GameObject::Create("label");
    Tween::To<float>([&] { return counter; }, [&](float v) { counter = v; }, 100.0f, 1.0f)
        ->SetEase(Ease::Linear);
    Tween::To<Vector2>(
        owner, [&] { return size; }, [&](Vector2 v) { size = v; }, Vector2(700, 450), 1.0f)
        ->SetEase(Ease::Linear);
    Tween::To<Color>(
        owner, [&] { return color; }, [&](Color c) { color = c; }, Color(1, 1, 1, 0), 1.0f)
        ->SetEase(Ease::Linear);
    // Two and not three: the float tween was made without a target, so it runs but cannot be found
    // by owner.
    EXPECT_EQ(Tween::CountOf(owner), 2);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(counter, 50.0f);
    EXPECT_EQ(size, Vector2(350, 225));
    EXPECT_FLOAT_EQ(color.a, 0.5f);
    EXPECT_FLOAT_EQ(color.r, 1.0f);
}

// Each blendable tween adds only its own progress since the last frame, so several can share a
// transform. The ends add up: x = 2 + 1, y = 4, and z = 5 from the direct write. A plain move
// would overwrite the others instead.
TEST_F(TweenTest, BlendableMovesAddUp) {
    Transform* t = NewTransform("t");
    Tween::BlendableLocalMoveBy(t, {2, 0, 0}, 0.5f)->SetEase(Ease::Linear);
    Tween::BlendableLocalMoveBy(t, {0, 4, 0}, 1.0f)->SetEase(Ease::Linear);
    Tween::BlendableLocalMoveBy(t, {1, 0, 0}, 1.0f)->SetEase(Ease::Linear);
    Frames(1, 0.25f);
    t->SetLocalPosition(t->localPosition() + Vector3(0, 0, 5));  // a direct write survives too
    Frames(3, 0.25f);
    EXPECT_EQ(t->localPosition(), Vector3(3, 4, 5));
}

TEST_F(TweenTest, SequenceRunsEveryStepAndCallbackOfALongFrameInTimelineOrder) {
    Transform* a = NewTransform("a");
    Transform* d = NewTransform("d");
    auto s = Tween::NewSequence();
    // On the timeline, A runs from 0 to 0.1 s and B is joined at the same start but ends at 0.05,
    // so B reports first. C1 sits at 0.1, D runs from 0.1 to 0.2 with "mid D" at 0.15, and the
    // interval puts C2 at 0.25.
    s->Append(Tween::LocalMoveX(a, 1.0f, 0.1f)->OnComplete(Note("A")))
        ->Join(Tween::Scale(a, 2.0f, 0.05f)->OnComplete(Note("B")))
        ->AppendCallback(Note("C1"))
        ->Append(Tween::LocalMoveX(d, 3.0f, 0.1f)->OnComplete(Note("D")))
        ->AppendInterval(0.05f)
        ->AppendCallback(Note("C2"))
        ->InsertCallback(0.15f, Note("mid D"))
        ->OnComplete(Note("S"));
    EXPECT_FLOAT_EQ(s->Duration(), 0.25f);
    // One frame longer than the whole sequence: events must come by their time on the timeline,
    // not in the order in which they were added.
    Frames(1, 0.3f);
    EXPECT_EQ(events, (std::vector<std::string>{"B", "A", "C1", "mid D", "D", "C2", "S"}));
    EXPECT_FLOAT_EQ(X(a), 1.0f);
    EXPECT_FLOAT_EQ(X(d), 3.0f);
    EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, SequenceStepHandsLeftoverTimeToTheNext) {
    Transform* t = NewTransform("t");
    auto s = Tween::NewSequence()
                 ->Append(Tween::LocalMoveX(t, 1.0f, 0.2f)->SetEase(Ease::Linear))
                 ->Append(Tween::LocalMoveX(t, 2.0f, 0.2f)->SetEase(Ease::Linear));
    // In steps of 0.125 s: 0.125 / 0.2 = 0.625 of the first step, then 0.05 / 0.2 = 0.25 of the
    // second, then 0.175 / 0.2 = 0.875 of it. The first step ends in the middle of a frame, and
    // the rest of that frame must not be lost.
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(X(t), 0.625f);
    Frames(1, 0.125f);  // 0.05 s into the second step, which starts from where the first ended
    EXPECT_FLOAT_EQ(X(t), 1.25f);
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(X(t), 1.875f);
    EXPECT_TRUE(s->IsPlaying());
}

// The outer ease bends the playhead of the 1 s timeline, while the steps stay linear within it.
// After 0.25 s the playhead is at 0.25 * 0.25 = 0.0625, which is 0.125 of the first step; after
// 0.75 s it is at 0.5625, which is 0.125 of the second.
TEST_F(TweenTest, SequenceEaseWarpsTheWholeTimeline) {
    Transform* t = NewTransform("t");
    Tween::NewSequence()
        ->Append(Tween::LocalMoveX(t, 1.0f, 0.5f)->SetEase(Ease::Linear))
        ->Append(Tween::LocalMoveX(t, 2.0f, 0.5f)->SetEase(Ease::Linear))
        ->SetEase(Ease::InQuad);
    Frames(1, 0.25f);  // playhead at 0.0625 s
    EXPECT_FLOAT_EQ(X(t), 0.125f);
    Frames(2, 0.25f);  // playhead at 0.5625 s
    EXPECT_FLOAT_EQ(X(t), 1.125f);
}

// A dropped note: move down, then blink out with a looping fade, then report.
TEST_F(TweenTest, LoopingStepInsideASequence) {
    Transform* note = NewTransform("note");
    float alpha = 1;
    // The move takes 0.25 s and the seven fades of 0.125 s take 0.875 s, so the whole lasts 1.125
    // s. Seven is odd, so the yoyo ends at alpha 0 and the note stays invisible.
    Tween::NewSequence()
        ->Append(Tween::LocalMoveY(note, -4.0f, 0.25f)->OnComplete(Note("landed")))
        ->Append(Tween::To<float>(
                     note, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.125f)
                     ->SetEase(Ease::Linear)
                     ->SetLoops(7, LoopType::Yoyo))
        ->OnComplete(Note("dropped"));
    Frames(3, 0.125f);  // 0.125 s into the blink: its first fade is done
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    Frames(1, 0.0625f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    // The time is now 1.0625 s, which is 6.5 fades into the blink: halfway through the seventh,
    // going down.
    Frames(4, 0.125f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"landed"}));
    Frames(1, 0.0625f);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_FLOAT_EQ(note->localPosition().y, -4.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"landed", "dropped"}));
}

TEST_F(TweenTest, LoopingSequenceCrossesSeveralLoopsInOneFrame) {
    Transform* t = NewTransform("t");
    int completes = 0;
    Tween::NewSequence()
        ->AppendCallback(Note("a"))
        ->Append(Tween::LocalMoveX(t, 1.0f, 0.05f)->OnComplete(Note("step")))
        ->AppendCallback(Note("b"))
        ->SetLoops(3)
        ->OnComplete([&] { ++completes; });
    // Three loops of 0.05 s fit into this one frame of 0.2 s. The callbacks inside must run once
    // per loop and in order, while the sequence's own completion comes once, after the last loop.
    Frames(1, 0.2f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"a", "step", "b", "a", "step", "b", "a", "step", "b"}));
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(X(t), 1.0f);
}

TEST_F(TweenTest, YoyoSequenceCallsBackOnlyOnTheWayOut) {
    Transform* t = NewTransform("t");
    auto s = Tween::NewSequence()
                 ->Append(Tween::LocalMoveX(t, 1.0f, 0.25f)->SetEase(Ease::Linear))
                 ->AppendCallback(Note("out"))
                 ->SetLoops(2, LoopType::Yoyo);
    // The first frame ends exactly on the turning point, where the callback belongs to the way
    // out. On the way back the playhead passes the same point, but "out" must not be noted again.
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 1.0f);
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(X(t), 0.5f);
    Frames(1, 0.125f);
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"out"}));
    EXPECT_FALSE(s->IsActive());
}

// A label wider than its window: wait 1.5 s, slide left for 3 s, hold 1.5 s, and back.
TEST_F(TweenTest, DelayedForeverYoyoSequenceSlidesAndHolds) {
    Transform* t = NewTransform("label");
    // The hold is a move to the x already reached, so it takes time without visible motion. Played
    // backward, it comes first, which gives 3 s of rest at the far end.
    auto s = Tween::NewSequence()
                 ->Append(Tween::LocalMoveX(t, -12.0f, 3.0f)->SetEase(Ease::Linear))
                 ->Append(Tween::LocalMoveX(t, -12.0f, 1.5f)->SetEase(Ease::Linear))
                 ->SetEase(Ease::Linear)
                 ->SetLoops(-1, LoopType::Yoyo)
                 ->SetDelay(1.5f);
    // The delay is spent once and not per loop; each loop then lasts 4.5 s. The way out ends at 6
    // s, the way back at 10.5 s, and 19.5 s is 1.5 + 4 * 4.5, at the start again.
    const struct {
        float time;
        float x;
    } kSamples[] = {{1.5f, 0},  {3.0f, -6}, {4.5f, -12}, {6.0f, -12}, {7.5f, -12},
                    {9.0f, -6}, {10.5f, 0}, {12.0f, -6}, {19.5f, 0}};
    float now = 0;
    for (const auto& sample : kSamples) {
        SCOPED_TRACE(testing::Message() << "at " << sample.time << " s");
        while (now < sample.time) {
            world.RunFrame(0.25f);
            now += 0.25f;
        }
        EXPECT_NEAR(X(t), sample.x, 1e-4f);
    }
    EXPECT_TRUE(s->IsPlaying());
    // A tween with endless loops does not end by itself, so it is killed here and the count then
    // shows that nothing is left.
    s->Kill();
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, RestartLoopsOfBlendableMovesReturnHomeEachLoop) {
    Transform* left = NewTransform("left");
    Transform* right = NewTransform("right");
    // Each loop lasts 0.5 s and moves both transforms away and back, a net change of zero. Any
    // error per loop would add up, because blendable moves build on the current position.
    Tween::NewSequence()
        ->Append(Tween::BlendableMoveBy(left, {-0.5f, 0, 0}, 0.25f)->SetEase(Ease::InOutQuad))
        ->Join(Tween::BlendableMoveBy(right, {0.5f, 0, 0}, 0.25f)->SetEase(Ease::InOutQuad))
        ->Append(Tween::BlendableMoveBy(left, {0.5f, 0, 0}, 0.25f)->SetEase(Ease::InOutQuad))
        ->Join(Tween::BlendableMoveBy(right, {-0.5f, 0, 0}, 0.25f)->SetEase(Ease::InOutQuad))
        ->SetLoops(-1);
    // 1.25 s is two full loops plus the way out, so both are at their widest. Three more frames
    // make 2 s, the end of the fourth loop, where both are home.
    Frames(5, 0.25f);
    EXPECT_NEAR(left->position().x, -0.5f, 1e-5f);
    EXPECT_NEAR(right->position().x, 0.5f, 1e-5f);
    Frames(3, 0.25f);
    EXPECT_NEAR(left->position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(right->position().x, 0.0f, 1e-5f);
}

TEST_F(TweenTest, KillByTargetCoversItsTweensAndTheSequencesHoldingThem) {
    auto* goA = GameObject::Create("a");
    Transform* a = goA->transform();
    Transform* b = NewTransform("b");
    auto moveA = Tween::LocalMoveX(a, 1.0f, 1.0f)->OnKill(Note("moveA killed"));
    Tween::Scale(a, 2.0f, 1.0f);
    // This sequence moves both transforms, so it counts for a as well as for b. It counts as one
    // tween for each, and its steps are not counted on their own.
    auto seqWithA = Tween::NewSequence()
                        ->Append(Tween::LocalMoveY(b, 1.0f, 1.0f))
                        ->Join(Tween::LocalMoveY(a, 1.0f, 1.0f));
    auto moveB = Tween::LocalMoveX(b, 1.0f, 1.0f);
    float counter = 0;
    Tween::To<float>(
        goA, [&] { return counter; }, [&](float v) { counter = v; }, 1.0f, 1.0f);

    EXPECT_EQ(Tween::CountOf(a), 3);
    EXPECT_EQ(Tween::CountOf(goA), 4);  // the object covers its transform too
    // Takes the move, the scale and the whole sequence, so b loses its y movement too. The tween
    // owned by the object itself stays: asking for the transform does not cover the object, only
    // the other way round.
    EXPECT_EQ(Tween::Kill(a), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"moveA killed"}));
    EXPECT_FALSE(moveA->IsActive());
    EXPECT_FALSE(seqWithA->IsActive());
    EXPECT_EQ(Tween::CountOf(goA), 1);
    EXPECT_EQ(Tween::CountOf(b), 1);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(X(a), 0.0f);
    EXPECT_GT(X(b), 0.0f);
    EXPECT_TRUE(moveB->IsPlaying());

    // With true the tween is completed before it is killed, so b jumps to its end value of 1. What
    // KillAll then finds is the counter tween.
    EXPECT_EQ(Tween::Kill(b, true), 1);
    EXPECT_FLOAT_EQ(X(b), 1.0f);
    EXPECT_EQ(Tween::KillAll(), 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenQuietly) {
    auto* go = GameObject::Create("note");
    Transform* other = NewTransform("other");
    auto lone = Tween::LocalMoveX(go->transform(), 5.0f, 1.0f)
                    ->OnUpdate(Note("lone update"))
                    ->OnComplete(Note("lone complete"))
                    ->OnKill(Note("lone kill"));
    auto seq = Tween::NewSequence()
                   ->Append(Tween::LocalMoveY(go->transform(), 5.0f, 1.0f)
                                ->OnUpdate(Note("child update"))
                                ->OnComplete(Note("child complete")))
                   ->Join(Tween::LocalMoveX(other, 1.0f, 1.0f))
                   ->AppendCallback(Note("seq callback"));
    Frames(1, 0.25f);
    // The tweens still see a live target in the frame that follows, so the events up to then are
    // cleared and only what comes later is judged.
    Destroy(go);  // gone at the end of the next frame
    Frames(1, 0.25f);
    events.clear();
    // That makes 1.25 s in all, past the sequence's 1 s. The child with the lost target falls
    // silent, but its sibling still reaches x = 1 and the callback at the end still runs. A target
    // going away is ordinary, so nothing is logged as a problem.
    Frames(3, 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"seq callback"}));
    EXPECT_FALSE(lone->IsActive());
    EXPECT_FLOAT_EQ(X(other), 1.0f);
    EXPECT_FALSE(seq->IsActive());
    EXPECT_TRUE(problems.empty());
}

TEST_F(TweenTest, CallbacksMayKillOrCreateTweensSafely) {
    Transform* t = NewTransform("t");
    Transform* victim = NewTransform("victim");
    // Both are declared ahead because the callback uses them by reference, and victimTween is
    // assigned only after the callback has been made. It must be set before the first frame runs.
    TweenerPtr created;
    TweenerPtr victimTween;
    Tween::LocalMoveX(t, 1.0f, 0.25f)->SetEase(Ease::Linear)->OnComplete([&] {
        victimTween->Kill();
        created = Tween::LocalMoveY(t, 1.0f, 1.0f)->SetEase(Ease::Linear);
    });
    // Created later, the victim updates after the killer in the frame, so it never moves.
    victimTween = Tween::LocalMoveX(victim, 1.0f, 1.0f)->SetEase(Ease::Linear);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(X(victim), 0.0f);
    ASSERT_TRUE(created);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.0f);  // created tweens wait for the next frame
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.25f);

    // A sequence killed by its own callback calls nothing after it.
    SequencePtr s = Tween::NewSequence();
    s->AppendCallback(Note("first"))
        ->AppendCallback([&] { s->Kill(); })
        ->AppendCallback(Note("never"))
        ->OnComplete(Note("never complete"))
        ->OnKill(Note("killed"));
    Frames(1, 0.25f);
    // The kill is reported even when it comes from inside, but neither the later callback nor the
    // completion is called.
    EXPECT_EQ(events, (std::vector<std::string>{"first", "killed"}));

    // Completing from inside its own callback finishes the rest, each callback once.
    events.clear();
    SequencePtr c = Tween::NewSequence();
    c->AppendCallback([&] {
         events.push_back("start");
         // Completes while the sequence is still inside its first callback. "end" lies 1 s later
         // and yet runs in this 0.25 s frame, and "start" must not be noted a second time.
         c->Complete();
     })
        ->AppendInterval(1.0f)
        ->AppendCallback(Note("end"))
        ->OnComplete(Note("complete"));
    Frames(1, 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end", "complete"}));
    EXPECT_FALSE(c->IsActive());
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheRestGoOn) {
    Transform* bad = NewTransform("bad");
    Transform* good = NewTransform("good");
    // Throws at each update, so two frames give two log lines, each naming the callback and the
    // exception's text. The tween goes on moving, and so does the one created after it.
    auto badTween = Tween::LocalMoveX(bad, 1.0f, 1.0f)->SetEase(Ease::Linear)->OnUpdate([] {
        throw std::runtime_error("boom");
    });
    Tween::LocalMoveX(good, 1.0f, 1.0f)->SetEase(Ease::Linear);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(good), 0.5f);
    EXPECT_FLOAT_EQ(X(bad), 0.5f);
    EXPECT_TRUE(badTween->IsPlaying());
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("tween OnUpdate"), std::string::npos);
    EXPECT_NE(problems[0].find("boom"), std::string::npos);
}

TEST_F(TweenTest, IndependentUpdateIgnoresTimeScale) {
    Transform* scaled = NewTransform("scaled");
    Transform* unscaled = NewTransform("unscaled");
    Tween::LocalMoveX(scaled, 1.0f, 1.0f)->SetEase(Ease::Linear);
    Tween::LocalMoveX(unscaled, 1.0f, 1.0f)->SetEase(Ease::Linear)->SetIndependentUpdate();
    // With a scale of 0 only the independent tween moves, 0.5 s in two frames. At a scale of 0.5
    // the next two frames give the scaled tween 0.5 * 0.5 = 0.25 s, while the other one reaches
    // its full 1 s.
    Time::SetTimeScale(0);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(scaled), 0.0f);
    EXPECT_FLOAT_EQ(X(unscaled), 0.5f);
    Time::SetTimeScale(0.5f);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(scaled), 0.25f);
    EXPECT_FLOAT_EQ(X(unscaled), 1.0f);
}

TEST_F(TweenTest, PauseCompleteAndAutoKill) {
    Transform* t = NewTransform("t");
    auto kept = Tween::LocalMoveX(t, 1.0f, 1.0f)
                    ->SetEase(Ease::Linear)
                    ->SetAutoKill(false)
                    ->Pause()
                    ->OnComplete(Note("complete"));
    // Paused from the start, so 0.5 s pass without effect and are not made up for after Play: one
    // frame later the value is 0.25.
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.0f);
    EXPECT_TRUE(kept->IsActive());
    EXPECT_FALSE(kept->IsPlaying());
    kept->Play();
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(X(t), 0.25f);
    // Jumps to the end value and calls the completion callback at once, without waiting for a
    // frame.
    kept->Complete();
    EXPECT_FLOAT_EQ(X(t), 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
    EXPECT_TRUE(kept->IsActive());  // no auto-kill: it stays, finished
    EXPECT_TRUE(kept->IsComplete());
    kept->Kill();
    EXPECT_FALSE(kept->IsActive());

    // Forever completes at the end of the loop it is in.
    auto forever = Tween::LocalMoveY(t, 1.0f, 1.0f)->SetLoops(-1, LoopType::Yoyo);
    Frames(5, 0.25f);
    // 1.25 s is in the second loop, on the way back, and that loop ends at 0. There is no last
    // loop to jump to, so the current one decides.
    forever->Complete();
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.0f);
    EXPECT_FALSE(forever->IsActive());

    // No duration: the end value in the first frame.
    Tween::Scale(t, 3.0f, 0)->OnComplete(Note("instant"));
    Frames(1, 0.25f);
    EXPECT_EQ(t->localScale(), Vector3(3, 3, 3));
    EXPECT_EQ(events.back(), "instant");
}

// Each misuse must leave a log line and do no harm: no crash on a chained call, and no change to
// sequences already set up.
TEST_F(TweenTest, MisuseIsLoggedAndHarmless) {
    Transform* t = NewTransform("t");
    struct Case {
        const char* name;
        std::function<void()> misuse;
        const char* log;
    };
    const Case kCases[] = {
        {"null transform",
         [] {
             // The factory still returns an object for a null transform, so the rest of the chain
             // works without a null check.
             Tween::Move(nullptr, {1, 1, 0}, 1)->SetEase(Ease::Linear)->Kill();
         },
         "no transform given"},
        {"append after start",
         [&] {
             auto s = Tween::NewSequence()->AppendInterval(1.0f);
             // The sequence counts as started once a frame has updated it. The append is then
             // refused, and the duration stays at 1 s.
             Frames(1, 0.1f);
             s->Append(Tween::LocalMoveX(t, 1.0f, 1.0f));
             EXPECT_FLOAT_EQ(s->Duration(), 1.0f);
         },
         "after the sequence started"},
        {"append twice",
         [&] {
             auto child = Tween::LocalMoveX(t, 1.0f, 1.0f);
             Tween::NewSequence()->Append(child);
             // A tween belongs to one sequence at most; the second would otherwise advance it as
             // well.
             Tween::NewSequence()->Append(child);
         },
         "already in a sequence"},
        {"kill a child",
         [&] {
             auto child = Tween::LocalMoveX(t, 1.0f, 1.0f);
             auto s = Tween::NewSequence()->Append(child);
             // The timeline is driven by the sequence, so a child cannot be killed on its own; the
             // call is refused and the sequence stays active.
             child->Kill();
             EXPECT_TRUE(s->IsActive());
         },
         "kill the sequence"},
        {"sequence into itself",
         [] {
             auto s = Tween::NewSequence();
             // Accepting this would make the sequence advance itself without end.
             s->Append(s);
         },
         "into itself"},
        {"negative duration",
         [&] {
             Tween::LocalMoveX(t, 1.0f, -2.0f);
             Frames(1, 0.1f);
         },
         "not a duration"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a message from an earlier case cannot satisfy the check of
        // this one.
        problems.clear();
        c.misuse();
        EXPECT_TRUE(Logged(c.log));
        Tween::KillAll();
    }
}

// Stands outside the fixture because it needs two worlds one after the other, and the fixture
// already holds one.
TEST(TweenWorldTest, NewWorldStartsWithNoTweens) {
    SetLogToStderr(false);
    // Held outside the inner block so that the tween object outlives the first world and its state
    // can still be asked for.
    TweenPtr old;
    bool called = false;
    {
        World first;
        old = Tween::LocalMoveX(GameObject::Create("t")->transform(), 1, 1)->OnKill([&] {
            called = true;
        });
        EXPECT_EQ(Tween::ActiveCount(), 1);
    }
    World second;
    // The old tween is no longer active and was dropped without its kill callback. Calling it
    // would run code that may refer to objects of the world that has gone.
    EXPECT_FALSE(old->IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
    second.RunFrame(0.25f);
    EXPECT_FALSE(called);
    SetLogToStderr(true);
}

}  // namespace
