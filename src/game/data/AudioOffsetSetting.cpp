/*
 * Keeps the audio offset in the current world's state as two values: the saved one and an optional
 * override that wins while it is set. Load takes the saved value from a JSON file and falls back
 * to 0, leaving an override alone. Save replaces the saved value, drops the override and writes
 * the file. Values are clamped on the way in, so readers need no range check.
 */
#include "data/AudioOffsetSetting.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/Tools.h"
#include "data/SaveFile.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace DemoLogic {
namespace {

// The world's: a new engine starts at 0 ms until Load.
struct Offset {
    int saved = 0;
    std::optional<int> override;
};

Offset& State() {
    return engine::Scene::Current().State<Offset>();
}

}  // namespace

int AudioOffsetSetting::Clamp(int ms) {
    return std::clamp(ms, kMinMs, kMaxMs);
}

int AudioOffsetSetting::Ms() {
    const Offset& o = State();
    return o.override ? *o.override : o.saved;
}

int AudioOffsetSetting::SavedMs() {
    return State().saved;
}

std::string AudioOffsetSetting::FilePath() {
    return (std::filesystem::path(engine::Application::PersistentDataPath()) / kFileName).string();
}

void AudioOffsetSetting::Load() {
    State().saved = 0;
    const std::string path = FilePath();
    const SaveFile::ReadResult r = SaveFile::Read(path);
    if (r.kind == SaveFile::ReadResult::Kind::Missing)
        return;
    if (r.kind != SaveFile::ReadResult::Kind::Text) {
        engine::LogWarning("audio offset: cannot read '" + path + "' (" +
                           (r.error.empty() ? std::string("empty") : r.error) + "); using 0 ms");
        return;
    }
    const auto j = nlohmann::json::parse(r.text, nullptr, false);
    // A failed parse gives a discarded value instead of throwing; it is no object, so it ends in
    // the same warning as a missing key.
    const auto it = j.is_object() ? j.find("audio_offset_ms") : j.end();
    if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
        engine::LogWarning("audio offset: '" + path +
                           "' holds no number \"audio_offset_ms\"; using 0 ms");
        return;
    }
    // Clamped before rounding, so a huge number cannot overflow the int: 1e300 gives 200 and 12.6
    // gives 13.
    const double ms =
        std::clamp(it->get<double>(), static_cast<double>(kMinMs), static_cast<double>(kMaxMs));
    State().saved = static_cast<int>(std::lround(ms));
}

bool AudioOffsetSetting::Save(int ms) {
    Offset& o = State();
    // Set before the write, so the new offset is in effect even when the file cannot be written.
    o.saved = Clamp(ms);
    o.override.reset();
    const nlohmann::json j = {{"audio_offset_ms", o.saved}};
    std::string error;
    if (!Tools::WriteFileAtomic(FilePath(), j.dump() + "\n", &error)) {
        engine::LogError("audio offset: cannot write '" + FilePath() + "': " + error);
        return false;
    }
    return true;
}

void AudioOffsetSetting::SetOverride(std::optional<int> ms) {
    State().override = ms ? std::optional<int>(Clamp(*ms)) : std::nullopt;
}

}  // namespace DemoLogic
