#pragma once
// The player's audio offset: how many milliseconds later than the audio the
// notes are drawn and judged (positive when the sound reaches the player late,
// as through a wireless headset). Kept in a small file of its own in the data
// folder, so the save file's format stays as it is. The value in effect belongs
// to the world: a new engine::Engine starts at 0 ms until Load.

#include <optional>
#include <string>

namespace DemoLogic {

class AudioOffsetSetting {
  public:
    static constexpr int kMinMs = -200;
    static constexpr int kMaxMs = 200;
    /// In the persistent data folder: {"audio_offset_ms": N}.
    static constexpr const char* kFileName = "audio_settings.json";

    /// The offset in effect: the one-start override when set, else the saved one.
    static int Ms();
    static double Seconds() { return Ms() / 1000.0; }
    /// The offset the file holds (0 when there is none).
    static int SavedMs();

    /// Reads the file from the data folder. A missing file is 0; an unreadable
    /// or malformed one is 0 with a log line (and is replaced at the next save);
    /// a value out of range is clamped.
    static void Load();
    /// Clamps, keeps and writes `ms`; it is also the offset in effect from now,
    /// over any override. False (logged) when the file cannot be written.
    static bool Save(int ms);
    /// An offset for this start only (`--audio-offset`); nullopt clears it. Clamped.
    static void SetOverride(std::optional<int> ms);

    static int Clamp(int ms);
    static std::string FilePath();
};

}  // namespace DemoLogic
