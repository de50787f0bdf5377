/*
 * Plays child tweens and callbacks on one shared timeline. The building calls check each step and
 * record its start and span, and the total duration grows to cover it. Once playing, GoTo turns
 * elapsed time into a loop and a playhead, and Seek walks the playhead there from boundary to
 * boundary, moving the children it passes. Building must be finished before the first GoTo. A
 * callback may kill or move the sequence, so the walk compares m_Generation afterwards and stops
 * when it has changed.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/Log.h"
#include "tween/Tween.h"

namespace engine {

Sequence::Sequence() : TweenChain<Sequence>(TweenTarget()) {
    // An eased timeline would warp every step; sequences ease only when asked.
    m_Ease = Ease::Linear;
}

// Steps are fixed once playback starts or a parent has recorded this sequence's span, because a
// later step would change m_Duration without the parent knowing.
bool Sequence::CanAdd(const char* what) const {
    if (m_Killed) {
        LogWarning(std::string("Sequence: ") + what + " on a killed sequence is ignored");
        return false;
    }
    if (m_Started) {
        LogError(std::string("Sequence: ") + what +
                 " after the sequence started is ignored; build it in the frame it is created");
        return false;
    }
    if (m_Parent) {
        LogError(std::string("Sequence: ") + what +
                 " on a sequence inside another is ignored; build it before adding it");
        return false;
    }
    return true;
}

bool Sequence::Adopt(const TweenPtr& tween, const char* what) {
    if (!CanAdd(what))
        return false;
    const auto refuse = [&](const char* why) {
        LogError(std::string("Sequence: ") + what + " of " + why + " is ignored");
        return false;
    };
    if (!tween)
        return refuse("no tween");
    if (tween->m_Killed)
        return refuse("a killed tween");
    if (tween->m_Parent)
        return refuse("a tween already in a sequence");
    if (tween->m_Started)
        return refuse("a tween that already started (add tweens in the frame they are created)");
    for (const Tween* p = this; p; p = p->m_Parent)
        if (p == tween.get())
            return refuse("a sequence into itself");
    if (tween->m_Loops < 0) {
        LogWarning("Sequence: a tween with infinite loops plays once inside a sequence");
        // Looping for ever would give the item an endless span, and a later Append would start at
        // infinity.
        tween->m_Loops = 1;
    }
    tween->m_Parent = this;
    return true;
}

void Sequence::Place(double at, const TweenPtr& tween) {
    Item item;
    // The child's delay becomes part of its start and is cleared on the tween, so it is not waited
    // for twice. Appended at 2 with delay 0.5 and 1 second long, a tween runs from 2.5 to 3.5.
    item.start = at + tween->m_Delay;
    item.span = tween->TotalDuration();
    item.tween = tween;
    tween->m_DelayLeft = 0;
    m_Duration = std::max(m_Duration, item.start + item.span);
    m_Items.push_back(std::move(item));
}

SequencePtr Sequence::Append(const TweenPtr& tween) {
    if (Adopt(tween, "Append")) {
        m_LastStart = m_Duration;
        Place(m_Duration, tween);
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

// Starts together with the latest step, not at the end: after a 1 second tween appended at 2, Join
// also places at 2.
SequencePtr Sequence::Join(const TweenPtr& tween) {
    if (Adopt(tween, "Join"))
        Place(m_LastStart, tween);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequencePtr Sequence::Insert(float atSeconds, const TweenPtr& tween) {
    if (Adopt(tween, "Insert")) {
        m_LastStart = atSeconds >= 0 ? atSeconds : 0;
        Place(m_LastStart, tween);
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequencePtr Sequence::AppendInterval(float seconds) {
    if (CanAdd("AppendInterval")) {
        if (!(seconds >= 0)) {
            LogWarning("Sequence: AppendInterval(" + std::to_string(seconds) +
                       ") is not an interval; using 0");
            seconds = 0;
        }
        m_LastStart = m_Duration;
        m_Duration += seconds;
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequencePtr Sequence::AppendCallback(Action<> callback) {
    if (CanAdd("AppendCallback")) {
        m_LastStart = m_Duration;
        m_Items.push_back({m_Duration, 0, nullptr, std::move(callback)});
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

SequencePtr Sequence::InsertCallback(float atSeconds, Action<> callback) {
    if (CanAdd("InsertCallback")) {
        const double at = atSeconds >= 0 ? atSeconds : 0;
        m_Items.push_back({at, 0, nullptr, std::move(callback)});
        m_Duration = std::max(m_Duration, at);
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

// With duration 2 and 3 loops, 4 seconds gives loop 2 at its start, and 6 seconds stays on loop 2
// as the end.
int Sequence::LoopIndexAt(double elapsed) const {
    if (m_Duration <= 0 || elapsed >= TotalDuration())
        return LoopCount() - 1;
    const double k = std::floor(elapsed / m_Duration);
    return static_cast<int>(std::min<double>(k, std::numeric_limits<int>::max() - 1));
}

double Sequence::PlayheadAt(int loop, double position) const {
    if (m_Duration <= 0)
        return 0;
    double p = std::clamp(position / m_Duration, 0.0, 1.0);
    if (IsBackwardLoop(loop))
        p = 1 - p;
    // Linear stays in double so step boundaries land exactly on the clock.
    if (m_Ease != Ease::Linear)
        p = EvaluateEase(m_Ease, static_cast<float>(p));
    return std::clamp(p * m_Duration, 0.0, m_Duration);
}

void Sequence::BeginLoop() {
    if (m_LoopType == LoopType::Restart) {
        Seek(0, false);
        // -1 lies before every start, so steps at time 0 count as crossed again.
        m_Playhead = -1;
    } else if (!IsBackwardLoop(m_Loop)) {
        m_Playhead = -1;
    }
}

void Sequence::GoTo(double elapsed, bool forward) {
    const auto generation = ++m_Generation;
    if (!m_Started) {
        m_Started = true;
        BeginPlay();
        m_Loop = 0;
        m_Playhead = -1;
    }
    elapsed = std::clamp(elapsed, 0.0, TotalDuration());
    const int loop = LoopIndexAt(elapsed);
    const double position = elapsed >= TotalDuration()
                                ? m_Duration
                                : std::clamp(elapsed - loop * m_Duration, 0.0, m_Duration);
    if (forward) {
        while (m_Loop < loop) {
            // A long frame may pass several loops, so each is played to its end and none of its
            // steps is skipped; a backward loop ends at 0.
            Seek(IsBackwardLoop(m_Loop) ? 0 : m_Duration, true);
            if (generation != m_Generation)
                return;
            ++m_Loop;
            BeginLoop();
            if (generation != m_Generation)
                return;
        }
    } else {
        m_Loop = loop;
    }
    Seek(PlayheadAt(loop, position), forward);
    if (generation != m_Generation)
        return;
    m_Elapsed = elapsed;
    FireUpdate();
    if (generation != m_Generation)
        return;
    Settle(forward);
}

// Stops at each start and end on the way, so steps happen in time order whatever the frame length.
// Moving from 0.5 to 1.5 over tweens at 0-1 and 1-2 stops at 1, where the first is set to its end
// before the second, added after it, captures its start value.
void Sequence::Seek(double next, bool fire) {
    if (next == m_Playhead)
        return;
    const auto generation = m_Generation;
    const bool ascending = next > m_Playhead;
    double from = m_Playhead;
    for (;;) {
        double step = next;
        for (const Item& item : m_Items) {
            for (const double t : {item.start, item.start + item.span})
                if (ascending ? (t > from && t < step) : (t < from && t > step))
                    step = t;
        }
        if (ascending) {
            for (std::size_t i = 0; i < m_Items.size(); ++i) {
                const Item& item = m_Items[i];
                // The range is open at `from` and closed at `step`, so a callback on a boundary
                // runs once per pass; going down runs none.
                if (!item.tween) {
                    if (fire && item.callback && from < item.start && item.start <= step)
                        Guarded("sequence callback", [&] { item.callback(); });
                } else if (step >= item.start && from < item.start + item.span) {
                    // The step cannot lie past the item's end here, but the subtraction can round
                    // to slightly more than the span.
                    item.tween->GoTo(std::min(step - item.start, item.span), fire);
                }
                if (generation != m_Generation)
                    return;
            }
        } else {
            // Goes in reverse order, so where two tweens change the same value, the one added
            // first has the last word and its start value remains.
            for (std::size_t i = m_Items.size(); i-- > 0;) {
                const Item& item = m_Items[i];
                // A tween that never started has captured nothing to go back to.
                if (item.tween && item.tween->m_Started && from > item.start &&
                    step <= item.start + item.span)
                    item.tween->GoTo(std::max(step - item.start, 0.0), false);
                if (generation != m_Generation)
                    return;
            }
        }
        m_Playhead = from = step;
        if (step == next)
            return;
    }
}

// One child on the target is enough: Tween::KillTarget then kills the whole sequence.
bool Sequence::Touches(const TweenTarget& query) const {
    if (Tween::Touches(query))
        return true;
    return std::any_of(m_Items.begin(), m_Items.end(), [&](const Item& item) {
        return item.tween && !item.tween->m_Killed && item.tween->Touches(query);
    });
}

// The children end without their own OnKill; the sequence's is the one that may be called.
void Sequence::KillChildren() {
    for (const Item& item : m_Items)
        if (item.tween)
            item.tween->MarkKilled(false);
}

void Sequence::ReleaseResources() {
    Tween::ReleaseResources();
    m_Items.clear();
}

}  // namespace engine
