#pragma once
// Turns a score into the falling-food chart the game reads.

#include <vector>

#include "Score.h"

namespace democontent {

/// One chart record as the game reads it: times in milliseconds of song time.
struct ChartNote {
    int id = 0;
    int t = 0;  ///< NoteKind
    int s = 0;
    int e = 0;  ///< equal to s except for long foods
    int l = 1;  ///< 1 and 2 the left cat, 3 and 4 the right cat
};

enum NoteKind : int { kNormal = 0, kLong = 1, kStress = 2, kStar = 3 };

/// What keeps a chart playable with two thumbs; the checker holds charts to the same.
namespace playability {
inline constexpr int kLeadInMs = 1500;      ///< nothing before this
inline constexpr int kMinGapMs = 250;       ///< between successive notes, but a pair for both cats
inline constexpr int kSameLaneGapMs = 250;  ///< one cat, same lane: from the end of its last note
inline constexpr int kLaneChangeGapMs = 450;  ///< one cat moving to its other lane
inline constexpr int kMinLongMs = 400;
inline constexpr int kMaxStars = 3;
/// After the last note the game still runs its coin rain and end marker (8.4 s).
inline constexpr int kTailMs = 9000;
/// Ids the game's own closing records use.
inline constexpr int kFirstReservedId = 20000;
}  // namespace playability

inline bool IsLeftLane(int lane) {
    return lane == 1 || lane == 2;
}

/// The chart of `score`: ids from 1, sorted by start, at most three stars.
/// Deterministic; cheap.
std::vector<ChartNote> BuildChart(const Score& score);

}  // namespace democontent
