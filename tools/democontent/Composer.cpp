/*
 * Composes a whole song into a Score, timed in beats from the song start with four beats to a bar.
 * One generator seeded from the song supplies the key, the progressions and then the verse, chorus
 * and bridge melodies in that sequence, so adding or moving a draw changes whatever comes after it
 * for the same seed. Compose plans the sections first, then walks their bars while the drum, bass
 * and chord writers append to the shared score from a small per-bar context. Melody pitches and
 * chord roots stay major-scale degrees until MajorDegreeToSemitones and the tonic turn them into
 * semitone numbers.
 */
#include "Composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "Rng.h"

namespace democontent {

namespace {

// Semitones above the tonic for one octave of degrees; MajorDegreeToSemitones folds other octaves
// into this table.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};

// Roots as scale degrees, one chord a bar; all of them loop back to the tonic well.
constexpr int kProgressions[][4] = {
    {0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 4, 3},
    {3, 4, 2, 5}, {0, 3, 5, 4}, {0, 2, 3, 4}, {3, 0, 4, 5},
};
// std::size counts the rows, so a new progression joins the draw by itself, which also shifts the
// choices made for existing seeds.
constexpr int kProgressionCount = static_cast<int>(std::size(kProgressions));

// Seconds added after the last bar. Half of them, turned into beats, also lengthen the closing
// bass, chord and melody notes.
constexpr double kRingOutSeconds = 2.0;
// The outro carries the coin rain and the end marker, about nine seconds after the last note.
constexpr double kOutroSeconds = 10.5;

// Remainder that stays non-negative for a positive b: Mod(-2, 7) is 5 where % alone gives -2.
// Melody degrees go below the tonic, so table lookups depend on it.
int Mod(int a, int b) {
    const int m = a % b;
    return m < 0 ? m + b : m;
}

// A triad is the root plus the degrees two and four steps above it, in any octave. Over root 4,
// degree 8 counts (8 - 4 = 4) and so does -1 (-5 wraps to 2).
bool IsChordTone(int degree, int root) {
    const int r = Mod(degree - root, 7);
    return r == 0 || r == 2 || r == 4;
}

// Scale degrees, both ends included.
struct Range {
    int lo;
    int hi;
};

// Each range spans ten degrees, more than an octave, so it holds at least one of every scale step.
// CadenceDegree relies on that to find its target. The chorus sits four degrees above the verse.
Range MelodyRange(SectionKind kind) {
    switch (kind) {
        case SectionKind::Chorus:
            return {2, 11};
        case SectionKind::Bridge:
            return {0, 9};
        default:
            return {-2, 7};
    }
}

// Within a phrase, slots are in start order and do not overlap; a gap between two of them is a
// rest.
struct Slot {
    int start;   // eighth notes from the phrase start
    int length;  // eighth notes
};

constexpr int kPhraseSlots = 16;  // two bars of eighths

// Fills a phrase from left to right with drawn lengths and occasional rests. The result is never
// empty and its last slot runs to the end of the phrase.
std::vector<Slot> ComposeRhythm(SectionKind kind, bool fast, Rng& rng) {
    // Entry i weights a length of i + 1 eighths. These are the verse values; the chorus leans
    // towards single eighths and the bridge towards longer notes.
    std::array<double, 4> weights = {0.2, 0.45, 0.15, 0.2};
    if (kind == SectionKind::Chorus)
        weights = {0.35, 0.4, 0.1, 0.15};
    if (kind == SectionKind::Bridge)
        weights = {0.1, 0.4, 0.2, 0.3};
    // At 130 bpm an eighth lasts 60 / 130 / 2 = 0.23 s, shorter than kMinGapMs in Chart.h, so fast
    // songs get far fewer single eighths.
    if (fast)
        weights = {weights[0] * 0.35, weights[1], weights[2], weights[3] * 1.3};

    std::vector<Slot> rhythm;
    // A verse or bridge phrase may enter one eighth late. A chorus starts on slot 0, which the
    // accent in ComposeMelody needs, and the short circuit means it makes no draw here.
    int slot = (kind != SectionKind::Chorus && rng.Chance(0.4)) ? 1 : 0;
    // Stopping at slot 14 means the last note starts at 13 or earlier, so the held ending is at
    // least three eighths long.
    while (slot < kPhraseSlots - 2) {
        // A rest of one eighth. It is barred until a note exists, which is what makes
        // rhythm.back() valid after the loop.
        if (!rhythm.empty() && rng.Chance(0.12)) {
            ++slot;
            continue;
        }
        const int length = std::min(1 + rng.Weighted(weights), kPhraseSlots - slot);
        rhythm.push_back({slot, length});
        slot += length;
    }
    // Every phrase ends on a held note: it is where the ear breathes.
    rhythm.back().length = kPhraseSlots - rhythm.back().start;
    return rhythm;
}

// Keeps the motif's first bar and replaces its second with one note a whole bar long. A note
// crossing the bar line is cut there: start 7, length 3 becomes length 1, so it cannot overlap the
// held note.
std::vector<Slot> CadenceRhythm(const std::vector<Slot>& motif) {
    std::vector<Slot> rhythm;
    for (const Slot& s : motif) {
        if (s.start < 8)
            rhythm.push_back({s.start, std::min(s.length, 8 - s.start)});
    }
    rhythm.push_back({8, 8});
    return rhythm;
}

// Searches outwards one degree at a time, trying the lower side first, so a tie goes down: degree
// 4 over root 3 gives 3, not 5. The degree passed in must already lie in the range, because each
// side is tested only against the bound it moves towards.
int NearestChordTone(int degree, int root, Range range) {
    for (int delta = 0; delta < 7; ++delta) {
        if (degree - delta >= range.lo && IsChordTone(degree - delta, root))
            return degree - delta;
        if (degree + delta <= range.hi && IsChordTone(degree + delta, root))
            return degree + delta;
    }
    return std::clamp(degree, range.lo, range.hi);
}

// The phrase's last note settles on the tonic, or on the fifth over a dominant chord.
int CadenceDegree(int degree, int root, Range range) {
    // Every progression ends on root 3, 4 or 5. The chords on 3 and 5 contain the tonic and the
    // one on 4 contains the fifth, so the target fits the closing chord. In the chorus range the
    // only tonic is 7, so a line at 3 jumps up to it.
    const int wanted = root == 4 ? 4 : 0;
    int best = degree;
    int bestDistance = 100;
    for (int d = range.lo; d <= range.hi; ++d) {
        if (Mod(d, 7) == wanted && std::abs(d - degree) < bestDistance) {
            best = d;
            bestDistance = std::abs(d - degree);
        }
    }
    return best;
}

// Parallel vectors: degrees[i] is the scale degree of rhythm[i], so both must keep the same length
// and order.
struct PhraseNotes {
    std::vector<Slot> rhythm;
    std::vector<int> degrees;
};

/// Melody of one section, `bars` long (a multiple of two), over one chord root a bar.
std::vector<Tone> ComposeMelody(SectionKind kind, int bars, const std::vector<int>& roots,
                                int tonic, bool fast, Rng& rng) {
    const Range range = MelodyRange(kind);
    // One motif serves the whole section. Phrases differ in pitch, and only the last one changes
    // its rhythm, through CadenceRhythm.
    const std::vector<Slot> motif = ComposeRhythm(kind, fast, rng);
    const int phrases = bars / 2;

    // The line starts from a chord tone near the middle of the range. Both degree and direction
    // are captured by reference below, so each phrase carries on from where the one before it
    // stopped.
    int degree = NearestChordTone((range.lo + range.hi) / 2, roots[0], range);
    int direction = rng.Chance(0.5) ? 1 : -1;
    // Gives every slot a degree: chord tones on the beat, single steps between beats, and a
    // settled last note when the phrase is a cadence.
    auto inventPitches = [&](const std::vector<Slot>& rhythm, int phrase, bool cadence) {
        std::vector<int> degrees;
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            const Slot& s = rhythm[i];
            // A phrase covers two bars of eight slots, so slot 11 of phrase 1 reads roots[3]. The
            // caller must supply one root for each bar.
            const int root = roots[static_cast<std::size_t>(phrase * 2 + s.start / 8)];
            if (cadence && i + 1 == rhythm.size()) {
                degree = CadenceDegree(degree, root, range);
            } else if (s.start % 2 == 0) {
                std::vector<int> options;
                std::vector<double> weights;
                // A leap is at most four degrees and is cut at the edges of the range, so degree
                // never leaves it.
                for (int d = std::max(range.lo, degree - 4); d <= std::min(range.hi, degree + 4);
                     ++d) {
                    if (!IsChordTone(d, root))
                        continue;
                    options.push_back(d);
                    // Near tones are favoured: two degrees away weighs 1/3 and four away 1/5.
                    // Staying put gets 0.3 instead of the 1.0 the formula would give, which would
                    // make repeated notes dominate.
                    weights.push_back(d == degree ? 0.3 : 1.0 / (1 + std::abs(d - degree)));
                }
                if (!options.empty())
                    degree = options[static_cast<std::size_t>(rng.Weighted(weights))];
            } else {
                // An off-beat note moves one step and usually keeps its direction. The random turn
                // has to come before the edge test, or it could push the line out of range: at 7
                // in a verse, an upward step is reversed and gives 6.
                if (!rng.Chance(0.7))
                    direction = -direction;
                if (degree + direction < range.lo || degree + direction > range.hi)
                    direction = -direction;
                degree += direction;
            }
            degrees.push_back(degree);
        }
        return degrees;
    };

    std::vector<PhraseNotes> notes;
    for (int p = 0; p < phrases; ++p) {
        const bool cadence = p == phrases - 1;
        // Reached only with four or more phrases, that is, in eight-bar blocks. A four-bar block
        // has just an opening phrase and a cadence.
        if (p == 2 && !cadence) {
            // The third phrase restates the first, fitted to its own chords.
            PhraseNotes again = notes[0];
            // Only on-beat notes that clash with the new chord move; off-beat passing notes keep
            // their pitch.
            for (std::size_t i = 0; i < again.rhythm.size(); ++i) {
                const int root = roots[static_cast<std::size_t>(p * 2 + again.rhythm[i].start / 8)];
                if (again.rhythm[i].start % 2 == 0 && !IsChordTone(again.degrees[i], root))
                    again.degrees[i] = NearestChordTone(again.degrees[i], root, range);
            }
            notes.push_back(again);
            // Lets the next phrase continue from the restated ending and not from the end of
            // phrase two.
            degree = again.degrees.back();
            continue;
        }
        PhraseNotes phrase;
        phrase.rhythm = cadence ? CadenceRhythm(motif) : motif;
        phrase.degrees = inventPitches(phrase.rhythm, p, cadence);
        notes.push_back(std::move(phrase));
    }

    std::vector<Tone> melody;
    for (int p = 0; p < phrases; ++p) {
        const PhraseNotes& phrase = notes[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < phrase.rhythm.size(); ++i) {
            const Slot& s = phrase.rhythm[i];
            Tone t;
            // A phrase is eight beats and a slot half a beat, so slot 3 of phrase 1 falls on beat
            // 9.5 of the section.
            t.beat = p * 8 + s.start * 0.5;
            // Notes sound slightly shorter than their slots, which separates them: a single eighth
            // lasts 0.4 beats and a quarter 0.92.
            t.length = s.length * 0.5 * (s.length >= 2 ? 0.92 : 0.8);
            t.pitch = tonic + MajorDegreeToSemitones(phrase.degrees[i]);
            t.accent = kind == SectionKind::Chorus && s.start == 0;
            // Bar starts and accented notes are louder; accent must be set before this line. The
            // fixed parts reach 0.94, leaving 0.06 for the random share. This draw also advances
            // the generator for the melodies composed later.
            t.velocity = static_cast<float>(0.74 + (s.start % 8 == 0 ? 0.12 : 0.0) +
                                            (t.accent ? 0.08 : 0.0) + rng.Uniform() * 0.06);
            melody.push_back(t);
        }
    }
    return melody;
}

// Fits an intro, equal body blocks and an outro to the wanted length. Sections follow one another
// without gaps, and totalBars receives their sum.
std::vector<Section> PlanSections(const SongInfo& song, int& totalBars) {
    const double barSeconds = 240.0 / song.bpm;
    // Slow songs, at 100 bpm or below, get two intro bars because each one already lasts 2.4 s or
    // more.
    const int introBars = barSeconds >= 2.4 ? 2 : 4;
    const int outroBars = static_cast<int>(std::ceil(kOutroSeconds / barSeconds));
    const int blockBars = song.bpm >= 110 ? 8 : 4;
    // For 120 bpm and 90 s, a bar is 2 s, the intro 4 bars and the outro 6, leaving 90 - 2 - 20 =
    // 68 s. Blocks of 16 s round to 4, giving 42 bars, so the song lasts 86 s: the wanted length
    // is approached, not met exactly.
    const double bodySeconds =
        song.seconds - kRingOutSeconds - (introBars + outroBars) * barSeconds;
    // At least three blocks, however short the song, so a verse and a chorus are always present.
    const int blocks =
        std::max(3, static_cast<int>(std::lround(bodySeconds / (blockBars * barSeconds))));

    constexpr SectionKind V = SectionKind::Verse, C = SectionKind::Chorus, B = SectionKind::Bridge;
    constexpr SectionKind kBody[] = {V, C, V, C, B, C, C, V, C, C, B, C};
    std::vector<Section> sections;
    int bar = 0;
    sections.push_back({SectionKind::Intro, bar, introBars});
    bar += introBars;
    // Long songs wrap around kBody. The last block is forced to a chorus, so the outro echoes the
    // melody just heard.
    for (int i = 0; i < blocks; ++i) {
        const SectionKind kind =
            i + 1 == blocks ? C : kBody[static_cast<std::size_t>(i) % std::size(kBody)];
        sections.push_back({kind, bar, blockBars});
        bar += blockBars;
    }
    sections.push_back({SectionKind::Outro, bar, outroBars});
    totalBars = bar + outroBars;
    return sections;
}

// Folds each triad note into the octave from tonic - 8 to tonic + 3, which keeps successive chords
// close together. With tonic 60 and root 4, the notes 67, 71 and 74 become 55, 59 and 62. The
// arpeggio depends on the ascending order.
std::array<int, 3> ChordVoicing(int root, int tonic) {
    std::array<int, 3> notes{};
    for (int i = 0; i < 3; ++i) {
        int pitch = tonic + MajorDegreeToSemitones(root + 2 * i);
        while (pitch >= tonic + 4)
            pitch -= 12;
        while (pitch < tonic - 8)
            pitch += 12;
        notes[static_cast<std::size_t>(i)] = pitch;
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// What the three writers need to know about one bar. Each of them tests lastOfSong before choosing
// a pattern by kind.
struct BarContext {
    SectionKind kind;
    int bar;  // from the song start
    int indexInSection;
    int sectionBars;
    bool beforeChorus;  // the section after this one is a chorus
    bool lastOfSong;
    int root;
};

// Appends one bar of hits, grouped by instrument, so score.drums is not in time order within a
// bar.
void AddDrums(Score& score, const BarContext& c, bool fast) {
    const double b0 = c.bar * 4.0;
    const bool kpop = score.type == Category::KPop;
    auto hit = [&](double beat, Drum drum, double velocity) {
        score.drums.push_back({b0 + beat, drum, static_cast<float>(velocity)});
    };
    const bool sectionStart = c.indexInSection == 0;
    // The bar < 8 test picks out the opening verse, which starts at bar 2 or 4; the next verse
    // comes at bar 10 or later.
    if (sectionStart &&
        (c.kind == SectionKind::Chorus || (c.kind == SectionKind::Verse && c.bar < 8)))
        hit(0, Drum::Crash, 0.8);
    if (c.lastOfSong) {
        hit(0, Drum::Crash, 0.9);
        hit(0, Drum::Kick, 1.0);
        return;
    }
    // A fill takes over the last beat of the intro or of a section leading into a chorus. Snares
    // and hats stop at fillFrom to make room, while kicks carry on.
    const bool fill =
        c.indexInSection + 1 == c.sectionBars && (c.beforeChorus || c.kind == SectionKind::Intro);
    const double fillFrom = fill ? 3.0 : 4.0;

    std::vector<double> kicks, snares, hats;
    switch (c.kind) {
        case SectionKind::Intro:
            kicks = {0, 2};
            snares = {1, 3};
            hats = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5};
            break;
        case SectionKind::Verse:
            kicks = kpop ? std::vector<double>{0, 1, 2, 3} : std::vector<double>{0, 2, 2.5};
            snares = {1, 3};
            hats = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5};
            break;
        case SectionKind::Chorus:
            kicks = kpop ? std::vector<double>{0, 1, 2, 3} : std::vector<double>{0, 1.5, 2};
            snares = {1, 3};
            for (double h = 0; h < 4; h += fast ? 0.5 : 0.25)
                hats.push_back(h);
            break;
        case SectionKind::Bridge:
            kicks = {0};
            snares = {2};
            hats = {0, 1, 2, 3};
            break;
        case SectionKind::Outro:
            kicks = {0, 2};
            // Integer halving: in a six-bar outro, bars 0 to 2 keep the snare and later ones drop
            // it.
            snares = c.indexInSection < c.sectionBars / 2 ? std::vector<double>{1, 3}
                                                          : std::vector<double>{};
            hats = {0, 1, 2, 3};
            break;
    }
    // Leading with 0.5 keeps this in floating point; index over bars alone would be integer
    // division and give 0. In a six-bar outro, bar 3 plays at 0.75.
    const double fade =
        c.kind == SectionKind::Outro ? 1.0 - 0.5 * c.indexInSection / c.sectionBars : 1.0;
    for (double k : kicks)
        hit(k, Drum::Kick, (k == 0 ? 1.0 : 0.85) * fade);
    for (double s : snares) {
        if (s < fillFrom)
            hit(s, kpop && c.kind == SectionKind::Chorus ? Drum::Clap : Drum::Snare, 0.8 * fade);
    }
    for (double h : hats) {
        if (h >= fillFrom)
            continue;
        // Hat times are multiples of 0.25, which binary floating point holds exactly, so the
        // equality test is reliable.
        const bool offbeat = std::fmod(h, 1.0) == 0.5;
        if (kpop && c.kind == SectionKind::Chorus && offbeat)
            hit(h, Drum::HatOpen, 0.5);
        else
            hit(h, Drum::HatClosed, (offbeat ? 0.45 : std::fmod(h, 0.5) == 0 ? 0.7 : 0.35) * fade);
    }
    if (fill) {
        // The roll gets louder towards the next bar: 0.55 and 0.67 in fast songs, or four hits
        // rising to 0.91.
        const double step = fast ? 0.5 : 0.25;
        int i = 0;
        for (double f = 3.0; f < 4.0; f += step, ++i)
            hit(f, Drum::Snare, 0.55 + 0.12 * i);
    }
}

// Writes one bar of bass. Every note ends before the next begins, so repeated pitches are struck
// anew.
void AddBass(Score& score, const BarContext& c, int bassTonic) {
    const double b0 = c.bar * 4.0;
    int semis = MajorDegreeToSemitones(c.root);
    // Roots above the fifth drop an octave to keep the line low: root 5 is 9 semitones up and
    // becomes -3.
    if (semis > 7)
        semis -= 12;
    const int p = bassTonic + semis;
    auto note = [&](double beat, double length, int pitch, double velocity) {
        score.bass.push_back({b0 + beat, length, pitch, static_cast<float>(velocity), false});
    };
    if (c.lastOfSong) {
        // The full bar plus half the ring-out: with 0.5 s to a beat, 4 + 2 / 0.5 * 0.5 = 6 beats.
        note(0, 4 + kRingOutSeconds / score.SecondsPerBeat() * 0.5, p, 0.9);
        return;
    }
    const bool kpop = score.type == Category::KPop;
    switch (c.kind) {
        case SectionKind::Intro:
        case SectionKind::Outro:
            note(0, 1.8, p, 0.85);
            note(2, 1.8, p, 0.75);
            break;
        case SectionKind::Bridge:
            note(0, 1.9, p, 0.85);
            note(2, 1.9, p + 7, 0.75);
            break;
        case SectionKind::Verse:
            if (kpop) {
                for (int i = 0; i < 8; ++i)
                    note(i * 0.5, 0.4, p, i % 2 == 0 ? 0.85 : 0.65);
            } else {
                note(0, 1.3, p, 0.9);
                note(1.5, 0.4, p, 0.7);
                note(2, 0.9, p + 7, 0.8);
                note(3, 0.4, p + 12, 0.75);
                note(3.5, 0.4, p + 7, 0.7);
            }
            break;
        case SectionKind::Chorus:
            if (kpop) {
                for (int i = 0; i < 8; ++i)
                    note(i * 0.5, 0.4, i % 2 == 0 ? p : p + 12, 0.85);
            } else {
                // Semitones above the bar's root, one a beat: root, fifth, octave, fifth.
                const int walk[4] = {0, 7, 12, 7};
                for (int i = 0; i < 4; ++i)
                    note(i, 0.85, p + walk[i], i == 0 ? 0.95 : 0.8);
            }
            break;
    }
}

// Writes one bar of harmony: a held chord outside the chorus, and a rhythmic pattern with an
// arpeggio over it inside.
void AddChords(Score& score, const BarContext& c, bool fast) {
    const double b0 = c.bar * 4.0;
    const auto voicing = ChordVoicing(c.root, score.tonic);
    auto chord = [&](double beat, double length, double velocity) {
        for (int pitch : voicing)
            score.chords.push_back({b0 + beat, length, pitch, static_cast<float>(velocity), false});
    };
    if (c.lastOfSong) {
        chord(0, 4 + kRingOutSeconds / score.SecondsPerBeat() * 0.5, 0.6);
        return;
    }
    if (c.kind != SectionKind::Chorus) {
        chord(0, 3.9, c.kind == SectionKind::Bridge ? 0.55 : 0.5);
        return;
    }
    if (score.type == Category::KPop) {
        chord(0, 3.9, 0.25);
        for (double s : {0.5, 1.5, 2.5, 3.5})
            chord(s, 0.35, 0.55);
    } else {
        // A strum pattern: down, down-up, up-down-up.
        for (double s : {0.0, 1.0, 1.5, 2.5, 3.0, 3.5})
            chord(s, 0.45, std::fmod(s, 1.0) == 0 ? 0.6 : 0.45);
    }
    // Sparkle on top, in sixteenths where the tempo leaves room.
    const double step = fast || score.bpm >= 110 ? 0.5 : 0.25;
    // Indexes the sorted voicing as low, middle, high, middle, played an octave up. The first of
    // each four notes is the louder one.
    constexpr int kOrder[4] = {0, 1, 2, 1};
    int i = 0;
    for (double a = 0; a < 4; a += step, ++i) {
        score.arpeggio.push_back({b0 + a, step * 0.9,
                                  voicing[static_cast<std::size_t>(kOrder[i % 4])] + 12,
                                  i % 4 == 0 ? 0.55f : 0.4f, false});
    }
}

}  // namespace

// Octaves round downwards, unlike C++ division, which truncates towards zero. Degree -1 gives
// octave -1 and table entry 11, so -1 semitone; with plain -1 / 7 it would come out as 11.
int MajorDegreeToSemitones(int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return octave * 12 + kMajor[static_cast<std::size_t>(Mod(degree, 7))];
}

Score Compose(const SongInfo& song) {
    Rng rng(song.seed);
    Score score;
    score.bpm = song.bpm;
    score.type = song.type;
    const int key = rng.Range(0, 7);
    // The melody and bass tonics share the key and lie two octaves apart.
    score.tonic = 60 + key;
    const int bassTonic = 36 + key;
    const bool fast = song.bpm >= 130;

    const int verseProgression = rng.Range(0, kProgressionCount - 1);
    // Draws from one choice fewer and steps over the verse's index, so the two always differ: with
    // verse 3, a draw of 2 stays and 3 becomes 4.
    int chorusProgression = rng.Range(0, kProgressionCount - 2);
    if (chorusProgression >= verseProgression)
        ++chorusProgression;
    const int bridgeProgression = (chorusProgression + 3) % kProgressionCount;
    // The intro and outro fall to the default and use the chorus chords.
    auto progressionOf = [&](SectionKind kind) {
        switch (kind) {
            case SectionKind::Verse:
                return kProgressions[verseProgression];
            case SectionKind::Bridge:
                return kProgressions[bridgeProgression];
            default:
                return kProgressions[chorusProgression];
        }
    };

    score.sections = PlanSections(song, score.totalBars);
    // Section 0 is the intro, so 1 is the first body block. All body blocks have the same length,
    // so one melody per kind fits each of them.
    const int blockBars = score.sections[1].bars;
    auto rootsOf = [&](SectionKind kind, int bars) {
        std::vector<int> roots;
        for (int b = 0; b < bars; ++b)
            roots.push_back(progressionOf(kind)[b % 4]);
        return roots;
    };
    // Composed once and repeated: the chorus that comes back is what makes it a song.
    const std::vector<Tone> verseMelody =
        ComposeMelody(SectionKind::Verse, blockBars, rootsOf(SectionKind::Verse, blockBars),
                      score.tonic, fast, rng);
    const std::vector<Tone> chorusMelody =
        ComposeMelody(SectionKind::Chorus, blockBars, rootsOf(SectionKind::Chorus, blockBars),
                      score.tonic, fast, rng);
    const std::vector<Tone> bridgeMelody =
        ComposeMelody(SectionKind::Bridge, blockBars, rootsOf(SectionKind::Bridge, blockBars),
                      score.tonic, fast, rng);

    for (std::size_t si = 0; si < score.sections.size(); ++si) {
        const Section& section = score.sections[si];
        const bool beforeChorus =
            si + 1 < score.sections.size() && score.sections[si + 1].kind == SectionKind::Chorus;
        std::vector<int> roots = rootsOf(section.kind, section.bars);
        if (section.kind == SectionKind::Outro) {
            // Close on IV, V, I.
            const int n = section.bars;
            // The guards handle short outros. With five bars the last three roots are 3, 4, 0; at
            // 80 bpm there are only four bars, so just 4, 0 is written and bar 1 keeps its chorus
            // chord.
            roots[static_cast<std::size_t>(n - 1)] = 0;
            if (n >= 4)
                roots[static_cast<std::size_t>(n - 2)] = 4;
            // Bars 0 and 1 keep the chorus chords under the echoed hook.
            if (n >= 5)
                roots[static_cast<std::size_t>(n - 3)] = 3;
        }
        for (int b = 0; b < section.bars; ++b) {
            // Filled by position, so the values must follow the field order of BarContext.
            const BarContext c{section.kind,
                               section.firstBar + b,
                               b,
                               section.bars,
                               beforeChorus,
                               section.firstBar + b + 1 == score.totalBars,
                               roots[static_cast<std::size_t>(b)]};
            AddDrums(score, c, fast);
            AddBass(score, c, bassTonic);
            AddChords(score, c, fast);
        }

        const double offset = section.firstBar * 4.0;
        // Stays null for the intro, which plays accompaniment only.
        const std::vector<Tone>* melody = nullptr;
        if (section.kind == SectionKind::Verse)
            melody = &verseMelody;
        else if (section.kind == SectionKind::Chorus)
            melody = &chorusMelody;
        else if (section.kind == SectionKind::Bridge)
            melody = &bridgeMelody;
        if (melody != nullptr) {
            // Copies each tone: the stored melody counts beats from its section start and is
            // shifted afresh for every repeat.
            for (Tone t : *melody) {
                t.beat += offset;
                score.melody.push_back(t);
            }
        } else if (section.kind == SectionKind::Outro) {
            // A quiet echo of the hook, then the tonic held to the end.
            for (Tone t : chorusMelody) {
                // Keeps the echo inside the two bars that hold chorus chords. Breaking at the
                // first late note works because the melody is in time order.
                if (t.beat + t.length > 7.5)
                    break;
                t.beat += offset;
                t.velocity *= 0.7f;
                t.accent = false;
                score.melody.push_back(t);
            }
            const int lastBar = section.firstBar + section.bars - 1;
            // The note seven semitones above the tonic belongs to the tonic chord set for this
            // bar, and it lasts as long as the closing bass and chord.
            score.melody.push_back({lastBar * 4.0,
                                    4 + kRingOutSeconds / score.SecondsPerBeat() * 0.5,
                                    score.tonic + 7, 0.6f, false});
        }
    }

    // The outro's first beat; the echo and the closing note lie at or after it.
    score.chartEndBeat = score.sections.back().firstBar * 4.0;
    // The real length from whole bars, which can differ from song.seconds.
    score.seconds = score.totalBars * 240.0 / song.bpm + kRingOutSeconds;
    return score;
}

}  // namespace democontent
