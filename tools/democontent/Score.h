#pragma once
// What the composer writes and both the synthesiser and the chart builder read:
// one song as timed notes and drum hits, in beats from the start of the audio.

#include <cstdint>
#include <string>
#include <vector>

namespace democontent {

/// The song list's "type" values.
enum class Category { Meower = 0, KPop = 1 };

struct SongInfo {
    int id = 0;
    std::string name;
    Category type = Category::Meower;
    double bpm = 120;
    /// Wanted length; the song rounds it to whole phrases.
    double seconds = 80;
    int unlockState = 0;
    std::uint64_t seed = 0;
};

enum class SectionKind { Intro, Verse, Chorus, Bridge, Outro };

struct Section {
    SectionKind kind = SectionKind::Verse;
    int firstBar = 0;
    int bars = 0;
};

/// A pitched note. `beat` and `length` in beats; `pitch` a MIDI note number.
struct Tone {
    double beat = 0;
    double length = 0;
    int pitch = 60;
    float velocity = 0.8f;
    bool accent = false;
};

enum class Drum { Kick, Snare, Clap, HatClosed, HatOpen, Crash };

struct Hit {
    double beat = 0;
    Drum drum = Drum::Kick;
    float velocity = 0.8f;
};

struct Score {
    double bpm = 120;
    Category type = Category::Meower;
    int tonic = 60;  ///< MIDI note of the key's tonic in the melody's register
    int totalBars = 0;
    std::vector<Section> sections;
    std::vector<Tone> melody;
    std::vector<Tone> bass;
    std::vector<Tone> chords;
    std::vector<Tone> arpeggio;
    std::vector<Hit> drums;
    /// Notes are charted before this beat only; the outro after it carries the coin rain.
    double chartEndBeat = 0;
    /// Seconds of audio, ring-out included.
    double seconds = 0;

    double SecondsPerBeat() const { return 60.0 / bpm; }
};

}  // namespace democontent
