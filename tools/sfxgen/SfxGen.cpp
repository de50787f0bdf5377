// Writes the game's sound resources Audio/1001..1016 as Ogg Vorbis into the
// folder given on the command line. Same output on every run.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"
#include "audio/OggVorbisWriter.h"

using sfxgen::Buffer;
using sfxgen::Envelope;
using sfxgen::Midi;
using sfxgen::Wave;

namespace {

// Builds the sounds from notes and glides in code and encodes them one after another. The three
// tunes are data for RenderTune, which layers chords, bass, hats and melody into a looping buffer;
// the short effects fill a buffer of their own directly. The pattern is the same throughout:
// choose a length that holds the last release, add the tones, then normalise. main walks a table
// that ties an id and a channel count to a maker function, and stops at the first file that cannot
// be written.
constexpr int kRate = 48000;

// Start and length are in beats, counted from the start of the loop and not of the bar, so four
// bars span 0 to 16.
struct Note {
    double beat;
    double beats;
    int midi;
};

struct Chord {
    int root;  ///< MIDI note of the bass
    // Must not be empty for an arpeggio, which takes the step modulo its size. Up to four notes
    // keep the pad's panning within -1 to 1.
    std::vector<int> triad;
};

/// A four-bar loop: pad chords, bass, melody and off-beat hats.
struct Tune {
    double bpm;
    std::vector<Chord> bars;
    std::vector<Note> melody;
    Wave lead;
    Wave bass;
    bool arpeggio;  ///< eighth-note arpeggios over the chords instead of pads
};

// Assumes four beats to a bar, and the number of bars sets the length: four bars at 120 bpm give
// 16 beats of 0.5 s, so 8 s. The amplitudes only balance the layers against one another, as the
// final normalising sets the level.
Buffer RenderTune(const Tune& tune) {
    const double beat = 60.0 / tune.bpm;
    Buffer b(beat * 4.0 * static_cast<double>(tune.bars.size()), kRate, true);
    for (std::size_t bar = 0; bar < tune.bars.size(); ++bar) {
        const Chord& c = tune.bars[bar];
        const double t0 = beat * 4.0 * static_cast<double>(bar);
        if (tune.arpeggio) {
            // Eight half-beat steps walk round the triad, an octave up in the second half. {65,
            // 69, 72} gives 65, 69, 72, 65, 81, 84, 77, 81.
            for (int step = 0; step < 8; ++step) {
                const int n =
                    c.triad[static_cast<std::size_t>(step) % c.triad.size()] + (step >= 4 ? 12 : 0);
                b.Tone(t0 + step * beat / 2, beat / 2, Midi(n), 0.16, Wave::Pluck,
                       {0.003, 5.0, 0.05}, step % 2 == 0 ? -0.4 : 0.4);
            }
        } else {
            for (std::size_t i = 0; i < c.triad.size(); ++i) {
                // The pad ends 0.05 s before the bar does but releases for 0.1 s, so it overlaps
                // the next chord; in the last bar that tail wraps round to the loop's start. Three
                // notes sit at -0.5, 0 and 0.5.
                b.Tone(t0, beat * 4.0 - 0.05, Midi(c.triad[i]), 0.07, Wave::Sine, {0.15, 0.3, 0.1},
                       -0.5 + 0.5 * static_cast<double>(i));
            }
        }
        for (int beatIndex = 0; beatIndex < 4; ++beatIndex) {
            // The bass jumps an octave on the second and fourth beat: root 48 plays 48, 60, 48,
            // 60.
            const int n = c.root + (beatIndex % 2 == 1 ? 12 : 0);
            b.Tone(t0 + beatIndex * beat, beat * 0.8, Midi(n), 0.3, tune.bass, {0.005, 3.0, 0.06});
            b.Tone(t0 + (beatIndex + 0.5) * beat, 0.02, 0, 0.05, Wave::Noise, {0.001, 60.0, 0.02},
                   beatIndex % 2 == 0 ? 0.5 : -0.5);
        }
    }
    for (const Note& n : tune.melody) {
        // Sounding for nine tenths of the written length lets repeated notes be told apart, while
        // the release fills the gap.
        b.Tone(n.beat * beat, n.beats * beat * 0.9, Midi(n.midi), 0.28, tune.lead,
               {0.004, 2.5, 0.08}, 0.1);
    }
    b.Normalize(0.7);
    return b;
}

// C, A minor, F and G, one bar each, 8 s in all. The melody's notes join up over the 16 beats, so
// a change to one length needs the next start moved too.
Buffer HomeTuneA() {
    return RenderTune(
        {120,
         {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}}},
         {{0, 1, 76},     {1, .5, 79},   {1.5, .5, 81},  {2, 1, 79},  {3, 1, 76},  {4, 1, 72},
          {5, .5, 76},    {5.5, .5, 74}, {6, 1, 72},     {7, 1, 69},  {8, .5, 77}, {8.5, .5, 81},
          {9, 1, 84},     {10, .5, 81},  {10.5, .5, 79}, {11, 1, 77}, {12, 1, 74}, {13, .5, 79},
          {13.5, .5, 77}, {14, 1, 76},   {15, 1, 74}},
         Wave::Bell,
         Wave::Triangle,
         false});
}

// The same chord steps in F, over 9.6 s, with arpeggios in place of pads.
Buffer HomeTuneB() {
    return RenderTune(
        {100,
         {{41, {65, 69, 72}}, {38, {62, 65, 69}}, {46, {62, 65, 70}}, {48, {64, 67, 72}}},
         {{0, 1.5, 81},
          {1.5, .5, 79},
          {2, 2, 77},
          {4, 1.5, 77},
          {5.5, .5, 76},
          {6, 2, 74},
          {8, 1, 74},
          {9, 1, 77},
          {10, 2, 82},
          {12, 1, 79},
          {13, 1, 76},
          {14, 2, 72}},
         Wave::Sine,
         Wave::Triangle,
         true});
}

// Again the same steps, in G, over 7.5 s. The melody rests for half a beat at 5.5, 9.5 and 13.5.
Buffer StoreTune() {
    return RenderTune(
        {128,
         {{43, {67, 71, 74}}, {40, {64, 67, 71}}, {36, {64, 67, 72}}, {38, {66, 69, 74}}},
         {{0, .5, 79},    {.5, .5, 83},  {1, .5, 86},  {2, .5, 83},    {2.5, .5, 79}, {3, 1, 81},
          {4, .5, 76},    {4.5, .5, 79}, {5, .5, 83},  {6, 1, 79},     {7, 1, 76},    {8, .5, 76},
          {8.5, .5, 79},  {9, .5, 84},   {10, .5, 83}, {10.5, .5, 79}, {11, 1, 76},   {12, .5, 78},
          {12.5, .5, 81}, {13, .5, 86},  {14, 1, 84},  {15, 1, 81}},
         Wave::Square,
         Wave::Pluck,
         false});
}

Buffer Drop() {
    Buffer b(0.4, kRate, false);
    // Ends at 0.36 s with its release, inside the 0.4 s buffer; a longer glide needs a longer
    // buffer.
    b.Glide(0, 0.3, 660, 170, 0.6, Wave::Triangle, {0.003, 4.0, 0.06});
    b.Tone(0, 0.05, 0, 0.2, Wave::Noise, {0.001, 40.0, 0.02});
    b.Normalize(0.8);
    return b;
}

Buffer Coin() {
    Buffer b(0.38, kRate, false);
    // A short B held level, then from 0.07 s an E a fourth higher that dies away. The second start
    // must follow the first length.
    b.Tone(0, 0.07, Midi(83), 0.35, Wave::Square, {0.002, 0.0, 0.01});
    b.Tone(0.07, 0.22, Midi(88), 0.35, Wave::Square, {0.002, 9.0, 0.08});
    b.Normalize(0.8);
    return b;
}

Buffer Tick() {
    Buffer b(0.12, kRate, false);
    b.Tone(0, 0.05, 1200, 0.6, Wave::Sine, {0.001, 50.0, 0.04});
    b.Tone(0, 0.008, 0, 0.3, Wave::Noise, {0.0005, 200.0, 0.004});
    b.Normalize(0.8);
    return b;
}

// Plays the run one note per step, then the chord together until shortly before the end. The total
// must exceed the run's time by more than 0.25 s, or the chord has no length left.
Buffer Fanfare(const std::vector<int>& run, const std::vector<int>& chord, double step, Wave wave,
               double seconds) {
    Buffer b(seconds, kRate, false);
    double t = 0;
    for (int n : run) {
        b.Tone(t, step, Midi(n), 0.3, wave, {0.003, 4.0, 0.05});
        t += step;
    }
    for (int n : chord) {
        // The 0.25 s covers the 0.2 s release and a little silence. Three steps of 0.08 in a 1 s
        // buffer start the chord at 0.24 and hold it for 0.51 s.
        b.Tone(t, seconds - t - 0.25, Midi(n), 0.22, Wave::Bell, {0.005, 2.5, 0.2});
    }
    // A little sparkle over the last chord.
    for (int i = 0; i < 6; ++i) {
        b.Tone(t + 0.06 * i, 0.05, Midi(96 + (i % 3) * 4), 0.06, Wave::Sine, {0.001, 30.0, 0.03},
               i % 2 == 0 ? -0.6 : 0.6);
    }
    b.Normalize(0.8);
    return b;
}

// The extra 0.03 s makes room for the 0.02 s release. With f0 above f1 the pitch falls.
Buffer Click(double f0, double f1, double length) {
    Buffer b(length + 0.03, kRate, false);
    b.Glide(0, length, f0, f1, 0.6, Wave::Sine, {0.0008, 60.0, 0.02});
    b.Tone(0, 0.004, 0, 0.2, Wave::Noise, {0.0003, 300.0, 0.003});
    b.Normalize(0.75);
    return b;
}

// The calibration's steady beat: one bar of four at 120 bpm, looped; the bar's
// first beat is higher, and every click starts exactly on its beat.
Buffer CalibrationBeat() {
    // Must stay exactly four times the 0.5 s spacing, or the beat would stumble at the loop point.
    Buffer b(2.0, kRate, true);
    for (int i = 0; i < 4; ++i) {
        const double t = 0.5 * i;
        b.Tone(t, 0.05, i == 0 ? 1760 : 1175, 0.6, Wave::Sine, {0.0005, 50.0, 0.03});
        b.Tone(t, 0.006, 0, 0.3, Wave::Noise, {0.0003, 300.0, 0.003});
    }
    b.Normalize(0.8);
    return b;
}

Buffer Shimmer() {
    Buffer b(0.5, kRate, false);
    const int notes[] = {88, 91, 95, 100};
    for (int i = 0; i < 4; ++i) {
        // Starts are 0.05 s apart but the notes last 0.12 s, so they ring into one another.
        b.Tone(0.05 * i, 0.12, Midi(notes[i]), 0.25, Wave::Bell, {0.002, 8.0, 0.15});
    }
    b.Glide(0, 0.3, 700, 1400, 0.1, Wave::Sine, {0.02, 3.0, 0.1});
    b.Normalize(0.75);
    return b;
}

Buffer Switch() {
    Buffer b(0.26, kRate, false);
    b.Glide(0, 0.09, 520, 700, 0.4, Wave::Triangle, {0.002, 10.0, 0.03});
    // Takes over at the time and the frequency where the first glide stops, so the two are heard
    // as one rising sweep; change them together.
    b.Glide(0.09, 0.12, 700, 1040, 0.4, Wave::Triangle, {0.002, 10.0, 0.04});
    b.Tone(0, 0.15, 0, 0.05, Wave::Noise, {0.04, 8.0, 0.05});
    b.Normalize(0.75);
    return b;
}

Buffer TallyStart() {
    Buffer b(0.6, kRate, false);
    const int notes[] = {72, 74, 76, 77, 79, 81, 83, 84};
    for (int i = 0; i < 8; ++i) {
        // A C major scale that moves from -0.5 to 0.5. The divisor is 7.0 because an integer 7
        // would give 0 until the last note.
        b.Tone(0.05 * i, 0.06, Midi(notes[i]), 0.3, Wave::Pluck, {0.002, 10.0, 0.04},
               -0.5 + i / 7.0);
    }
    b.Tone(0.4, 0.1, Midi(88), 0.2, Wave::Bell, {0.002, 6.0, 0.1});
    b.Normalize(0.8);
    return b;
}

Buffer TallyStep() {
    Buffer b(0.2, kRate, false);
    b.Tone(0, 0.1, Midi(81), 0.4, Wave::Bell, {0.001, 12.0, 0.08});
    b.Tone(0, 0.006, 0, 0.15, Wave::Noise, {0.0005, 200.0, 0.004});
    b.Normalize(0.75);
    return b;
}

Buffer Progress() {
    Buffer b(0.85, kRate, false);
    b.Glide(0, 0.75, 300, 1200, 0.4, Wave::Triangle, {0.02, 0.5, 0.08});
    // Runs an octave above the first glide and much quieter, adding brightness. Both have faded
    // out by 0.83 s of the 0.85 s.
    b.Glide(0, 0.75, 600, 2400, 0.08, Wave::Square, {0.05, 1.0, 0.08});
    b.Normalize(0.7);
    return b;
}

struct Sound {
    const char* id;
    // With 1 the two sides are averaged, so panning is heard only in sounds that have 2.
    int channels;
    std::function<Buffer()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    const std::vector<Sound> sounds = {
        {"1001", 2, HomeTuneA},
        {"1002", 2, HomeTuneB},
        {"1003", 1, Drop},
        {"1004", 1, Coin},
        {"1005", 1, Tick},
        {"1006", 1,
         [] {
             // Wrapped in a lambda because the table takes makers without arguments.
             return Fanfare({72, 76, 79}, {72, 76, 79, 84}, 0.08, Wave::Pluck, 1.0);
         }},
        {"1007", 1,
         [] {
             return Fanfare({67, 72, 76, 79}, {72, 79, 84, 88}, 0.1, Wave::Square, 1.3);
         }},
        {"1008", 1, [] { return Click(1900, 1500, 0.04); }},
        {"1009", 1, [] { return Click(900, 480, 0.07); }},
        {"1010", 2, StoreTune},
        {"1011", 1, Shimmer},
        {"1012", 1, Switch},
        {"1013", 1, TallyStart},
        {"1014", 1, TallyStep},
        {"1015", 1, Progress},
        {"1016", 1, CalibrationBeat},
    };
    for (const Sound& s : sounds) {
        const Buffer b = s.make();
        const auto pcm = b.Interleaved(s.channels);
        const std::string path = (dir / (std::string(s.id) + ".ogg")).string();
        // Files written before a failure stay in the folder.
        if (!engine::WriteOggVorbisFile(path, pcm, s.channels, b.rate(), 0.4f))
            return 1;
    }
    return 0;
}
