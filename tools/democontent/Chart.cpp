/*
 * Turns a composed score into a playable chart of timed notes on four lanes. BuildChart gathers
 * candidates from the melody and from drum beats away from it, sorts them by time and offers them
 * to a Placer. The Placer settles each one at once, on a lane that is free or not at all, and
 * never revisits it, so candidates must arrive in time order. Stars and ids are assigned last, on
 * the finished list.
 */
#include "Chart.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace democontent {

namespace {

using namespace playability;

// A wished-for note, in milliseconds; s equals e for a tap. The Placer may move it to another lane
// or drop it.
struct Candidate {
    int s = 0;
    int e = 0;
    int kind = kNormal;
    int lane = 1;       // preferred
    bool pair = false;  // a downbeat both cats may take together
};

int Sibling(int lane) {
    return lane == 1 ? 2 : lane == 2 ? 1 : lane == 3 ? 4 : 3;
}
// Same position on the other side: 1 and 3 swap, as do 2 and 4.
int Mirror(int lane) {
    return lane <= 2 ? lane + 2 : lane - 2;
}

class CatState {
  public:
    // The gap runs from the end of the previous note, so a long note blocks its cat until it is
    // over.
    bool Allows(int lane, int s) const {
        if (!m_LastLane)
            return true;
        return s - m_LastEnd >= (lane == *m_LastLane ? kSameLaneGapMs : kLaneChangeGapMs);
    }
    void Take(int lane, int e) {
        m_LastLane = lane;
        m_LastEnd = e;
    }

  private:
    std::optional<int> m_LastLane;
    // Halved so that subtracting it from a start time cannot overflow.
    int m_LastEnd = INT_MIN / 2;
};

class Placer {
  public:
    explicit Placer(int minGap) : m_MinGap(minGap) {}

    // Starts closer than m_MinGap to the last placed note are dropped, so the earlier note wins.
    void Offer(const Candidate& c) {
        if (!m_Notes.empty() && c.s - m_Notes.back().s < m_MinGap)
            return;
        std::array<int, 4> order = {c.lane, Sibling(c.lane), Mirror(c.lane),
                                    Sibling(Mirror(c.lane))};
        // Four in a row for one cat is enough; hand the tune to the other thumb.
        if (m_Run >= 4 && IsLeftLane(c.lane) == m_RunLeft)
            order = {order[2], order[3], order[0], order[1]};
        // For lane 2 the order is 2, 1, 4, 3, or 4, 3, 2, 1 after a long run. This is only a
        // preference: a run goes on if the other side is blocked.
        for (int lane : order) {
            if (Place(c, lane, c.e))
                return;
        }
        if (c.kind == kLong) {
            for (int lane : order) {
                if (Place(c, lane, c.s))
                    return;
            }
        }
    }

    std::vector<ChartNote> Take() { return std::move(m_Notes); }

  private:
    CatState& Cat(int lane) { return IsLeftLane(lane) ? m_Left : m_Right; }

    bool Place(const Candidate& c, int lane, int e) {
        if (!Cat(lane).Allows(lane, c.s))
            return false;
        const int kind = e == c.s && c.kind == kLong ? kNormal : c.kind;
        Add(lane, c.s, e, kind);
        // The partner is optional: if its cat is busy, the first note stands alone. It is a tap
        // even beside a long note.
        if (c.pair) {
            const int partner = Mirror(lane);
            if (Cat(partner).Allows(partner, c.s))
                Add(partner, c.s, c.s, kind == kLong ? kNormal : kind);
        }
        return true;
    }

    void Add(int lane, int s, int e, int kind) {
        Cat(lane).Take(lane, e);
        const bool left = IsLeftLane(lane);
        // A pair adds its partner last, so the run restarts at 1 on the partner's side.
        m_Run = m_Notes.empty() || left != m_RunLeft ? 1 : m_Run + 1;
        m_RunLeft = left;
        m_Notes.push_back({0, kind, s, e, lane});
    }

    int m_MinGap;
    CatState m_Left, m_Right;
    std::vector<ChartNote> m_Notes;
    int m_Run = 0;
    bool m_RunLeft = true;
};

// Counts four beats to a bar, so firstBar 8 starts at beat 32. The comparison is exact.
bool IsChorusStart(const Score& score, double beat) {
    for (const Section& s : score.sections) {
        if (s.kind == SectionKind::Chorus && s.firstBar * 4.0 == beat)
            return true;
    }
    return false;
}

// Picks the normal notes nearest to 20, 50 and 80 percent of the chart. A chosen note is no longer
// kNormal, so it cannot be picked twice; on a tie the earlier one wins.
void PlaceStars(std::vector<ChartNote>& notes) {
    if (notes.empty())
        return;
    const int first = notes.front().s;
    const int span = notes.back().s - first;
    for (double at : {0.2, 0.5, 0.8}) {
        const int target = first + static_cast<int>(span * at);
        ChartNote* best = nullptr;
        for (ChartNote& n : notes) {
            if (n.t == kNormal &&
                (best == nullptr || std::abs(n.s - target) < std::abs(best->s - target)))
                best = &n;
        }
        if (best != nullptr)
            best->t = kStar;
    }
}

}  // namespace

std::vector<ChartNote> BuildChart(const Score& score) {
    const double msPerBeat = 60000.0 / score.bpm;
    auto ms = [&](double beat) { return static_cast<int>(std::lround(beat * msPerBeat)); };
    const int lastAllowed =
        std::min(ms(score.chartEndBeat), static_cast<int>(score.seconds * 1000) - kTailMs);

    int lowPitch = INT_MAX, highPitch = INT_MIN;
    for (const Tone& t : score.melody) {
        if (t.beat < score.chartEndBeat) {
            lowPitch = std::min(lowPitch, t.pitch);
            highPitch = std::max(highPitch, t.pitch);
        }
    }
    // The extra 1 keeps the top pitch in lane 4: for pitches 60 to 71 the span is 12, so 60 goes
    // to lane 1, 66 to lane 3 and 71 to lane 4.
    const int pitchSpan = std::max(1, highPitch - lowPitch + 1);

    std::vector<Candidate> candidates;
    for (const Tone& t : score.melody) {
        if (t.beat >= score.chartEndBeat)
            continue;
        Candidate c;
        c.s = ms(t.beat);
        c.e = c.s;
        // Higher notes land further right: the cats follow the tune's contour.
        c.lane = 1 + std::clamp((t.pitch - lowPitch) * 4 / pitchSpan, 0, 3);
        c.kind = t.accent ? kStress : kNormal;
        const int held = ms(t.length);
        // An accent on a short hold reads better as a stressed food than as a long one.
        if (t.length >= (t.accent ? 2.0 : 1.0) && held >= 600) {
            c.kind = kLong;
            // At 120 bpm a two-beat tone holds 1000 ms and ends after 850, or after kMinLongMs if
            // that is longer.
            c.e = c.s + std::max(kMinLongMs, static_cast<int>(held * 0.85));
        }
        c.pair = t.accent && IsChorusStart(score, t.beat);
        candidates.push_back(c);
    }
    // Where the tune rests (or holds), the kick and snare keep the thumbs busy.
    for (const Hit& h : score.drums) {
        if (h.beat >= score.chartEndBeat || std::fmod(h.beat, 1.0) != 0)
            continue;
        if (h.drum != Drum::Kick && h.drum != Drum::Snare && h.drum != Drum::Clap)
            continue;
        // Measured to where tones start, not how long they sound, so beats under a held tone can
        // still get a note.
        const bool nearTune =
            std::any_of(score.melody.begin(), score.melody.end(),
                        [&](const Tone& t) { return std::abs(t.beat - h.beat) < 0.75; });
        if (nearTune)
            continue;
        Candidate c;
        c.s = c.e = ms(h.beat);
        c.lane = h.drum == Drum::Kick ? 2 : 3;
        c.kind = IsChorusStart(score, h.beat) ? kStress : kNormal;
        c.pair = c.kind == kStress;
        candidates.push_back(c);
    }
    // Stable, so at equal times the melody stays ahead of the drums and gets the first claim.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.s < b.s; });

    Placer placer(std::max(kMinGapMs, static_cast<int>(msPerBeat * 0.5)));
    for (const Candidate& c : candidates) {
        // A long note that would end too late is left out whole, not shortened.
        if (c.s >= kLeadInMs + 500 && c.e <= lastAllowed)
            placer.Offer(c);
    }
    std::vector<ChartNote> notes = placer.Take();
    PlaceStars(notes);
    for (std::size_t i = 0; i < notes.size(); ++i)
        notes[i].id = static_cast<int>(i) + 1;
    return notes;
}

}  // namespace democontent
