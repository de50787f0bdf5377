#pragma once
// Writes a whole song from its seed: structure, key, chords, melody, bass and drums.

#include "Score.h"

namespace democontent {

/// Deterministic: the same settings give the same score. Cheap (microseconds).
Score Compose(const SongInfo& song);

/// Semitones above the tonic of major-scale degree `degree` (0 the tonic, 7 the
/// octave, negative below).
int MajorDegreeToSemitones(int degree);

}  // namespace democontent
