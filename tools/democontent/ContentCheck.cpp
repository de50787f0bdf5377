/*
 * Validates a content directory: the song list, the remote configuration, and the audio and chart
 * of each listed song. CheckContent drives the work, loading JSON with ReadJson, turning charts
 * into notes with ParseChart and passing those to CheckChart, which applies the playability
 * limits. Findings collect as text in a list and do not stop the run, so one pass can report many
 * of them. A step is skipped only when the data it needs could not be read.
 */
#include "ContentCheck.h"

#include <audio/AudioClip.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

namespace democontent {

namespace {

using nlohmann::json;
using namespace playability;

// An empty result means the reason has already been added to problems, so callers only skip what
// depends on the file.
std::optional<json> ReadJson(const std::filesystem::path& path,
                             std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path.string() + ": missing");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false argument turns parse exceptions off; bad text yields a discarded value, tested
    // next.
    json value = json::parse(text.str(), nullptr, false);
    if (value.is_discarded()) {
        problems.push_back(path.string() + ": not valid JSON");
        return std::nullopt;
    }
    return value;
}

// The contains test must come first, since indexing a const object with an absent key is
// undefined. A number written as 3.0 is not an integer here.
bool IsInt(const json& object, const char* key) {
    return object.contains(key) && object[key].is_number_integer();
}

std::string Where(const ChartNote& n) {
    return "note " + std::to_string(n.id) + " at " + std::to_string(n.s) + " ms";
}

// All or nothing: one malformed record rejects the chart, since dropping it would distort the gaps
// measured between its neighbours.
std::optional<std::vector<ChartNote>> ParseChart(const json& value,
                                                 std::vector<std::string>& problems,
                                                 const std::string& name) {
    if (!value.is_array()) {
        problems.push_back(name + ": not a JSON array");
        return std::nullopt;
    }
    std::vector<ChartNote> notes;
    for (const json& record : value) {
        if (!record.is_object() || !IsInt(record, "id") || !IsInt(record, "t") ||
            !IsInt(record, "s") || !IsInt(record, "e") || !IsInt(record, "l")) {
            problems.push_back(name +
                               ": a record without integer id, t, s, e and l: " + record.dump());
            return std::nullopt;
        }
        // Filled by position in ChartNote's field order. The checks above ensure that each key
        // exists and holds an integer.
        notes.push_back({record["id"].get<int>(), record["t"].get<int>(), record["s"].get<int>(),
                         record["e"].get<int>(), record["l"].get<int>()});
    }
    return notes;
}

}  // namespace

// Judges the notes in the order given and keeps going after a fault, so one note can yield several
// problems. Only an empty chart returns early.
std::vector<std::string> CheckChart(const std::vector<ChartNote>& notes, double audioSeconds) {
    std::vector<std::string> problems;
    if (notes.empty()) {
        problems.push_back("no notes");
        return problems;
    }
    int stars = 0;
    // The latest note of each cat, or null before its first. They point into notes, which must not
    // change during the loop.
    const ChartNote* lastLeft = nullptr;
    const ChartNote* lastRight = nullptr;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const ChartNote& n = notes[i];
        if (n.t < kNormal || n.t > kStar)
            problems.push_back(Where(n) + ": kind " + std::to_string(n.t) + " is not a food");
        if (n.l < 1 || n.l > 4)
            problems.push_back(Where(n) + ": lane " + std::to_string(n.l));
        if (n.id < 1 || n.id >= kFirstReservedId)
            problems.push_back(Where(n) + ": id outside 1.." +
                               std::to_string(kFirstReservedId - 1));
        // Single foods draw in id order (999 - id with some skins): keep ids below that.
        if (n.id > 999)
            problems.push_back(Where(n) + ": id above 999");
        // A long food must last at least kMinLongMs; any other kind must end where it starts. From
        // 2000 ms, a long one needs an end of 2400 or later.
        if (n.t == kLong ? n.e - n.s < kMinLongMs : n.e != n.s)
            problems.push_back(Where(n) + ": end " + std::to_string(n.e) +
                               " does not fit its kind");
        stars += n.t == kStar;
        if (i > 0) {
            const ChartNote& prev = notes[i - 1];
            if (n.id <= prev.id)
                problems.push_back(Where(n) + ": id not increasing");
            if (n.s < prev.s)
                problems.push_back(Where(n) + ": starts before the note ahead of it");
            // Two notes may start together if they go to different cats. A third at the same
            // moment shares a cat with one of them and fails the per-cat gap below.
            const bool pair = n.s == prev.s && IsLeftLane(n.l) != IsLeftLane(prev.l);
            if (!pair && n.s - prev.s < kMinGapMs)
                problems.push_back(Where(n) + ": only " + std::to_string(n.s - prev.s) +
                                   " ms after the previous note");
        }
        // A reference to the pointer, so the assignment at the end of the loop updates the right
        // cat's record.
        const ChartNote*& last = IsLeftLane(n.l) ? lastLeft : lastRight;
        if (last != nullptr) {
            // Measured from the end of the cat's last note. After a long food ending at 2600 ms,
            // the same lane is free from 2850 and the other lane from 3050.
            const int gap = n.s - last->e;
            const int needed = n.l == last->l ? kSameLaneGapMs : kLaneChangeGapMs;
            if (gap < needed)
                problems.push_back(Where(n) + ": its cat has " + std::to_string(gap) +
                                   " ms from note " + std::to_string(last->id) + ", needs " +
                                   std::to_string(needed));
        }
        last = &n;
    }
    if (stars > kMaxStars)
        problems.push_back(std::to_string(stars) + " stars");
    // The first note stands for the earliest, which holds when the order check above has passed.
    if (notes.front().s < kLeadInMs)
        problems.push_back(Where(notes.front()) + ": no lead-in");
    // Takes the maximum over all notes, because a long food can end after a note that starts
    // later.
    int lastEnd = 0;
    for (const ChartNote& n : notes)
        lastEnd = std::max(lastEnd, n.e);
    // For 90 s of audio, the last end may be at most 81000 ms.
    if (lastEnd > audioSeconds * 1000 - kTailMs)
        problems.push_back("last note ends at " + std::to_string(lastEnd) +
                           " ms, too close to the end");
    return problems;
}

// Writes one line to report for each problem and returns true only if there were none.
bool CheckContent(const std::filesystem::path& dir, std::ostream& report) {
    std::vector<std::string> problems;
    const auto list = ReadJson(dir / "song_list.json", problems);
    const auto remote = ReadJson(dir / "remote_config.json", problems);

    // The order matters: short-circuiting ensures that each value is read only after its presence
    // and type are confirmed.
    if (remote && (!remote->is_object() || !remote->contains("ab_test") ||
                   !(*remote)["ab_test"].is_string() || !IsInt(*remote, "default_life") ||
                   (*remote)["default_life"].get<int>() < 1 || !IsInt(*remote, "next_level_type")))
        problems.push_back(
            "remote_config.json: wants ab_test (text), next_level_type and default_life >= 1");

    if (list && !list->is_array())
        problems.push_back("song_list.json: not a JSON array");
    if (list && list->is_array()) {
        std::set<int> ids;
        std::map<int, int> perType;
        int locked = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& song = (*list)[i];
            const std::string at = "song_list.json[" + std::to_string(i) + "]";
            // An entry without these fields is skipped whole, because its id is needed to find the
            // audio and chart.
            if (!song.is_object() || !IsInt(song, "id") || !song.contains("name") ||
                !song["name"].is_string() || song["name"].get<std::string>().empty() ||
                !IsInt(song, "unlock_state") || !IsInt(song, "type") || !song.contains("bpm") ||
                !song["bpm"].is_number()) {
                problems.push_back(at + ": wants id, name, unlock_state, type and bpm");
                continue;
            }
            const int id = song["id"].get<int>();
            const int unlock = song["unlock_state"].get<int>();
            const int type = song["type"].get<int>();
            const double bpm = song["bpm"].get<double>();
            // insert reports false in second when the id is already in the set.
            if (!ids.insert(id).second)
                problems.push_back(at + ": id " + std::to_string(id) + " twice");
            if (type != 0 && type != 1)
                problems.push_back(at + ": type " + std::to_string(type));
            ++perType[type];
            if (unlock != 0 && unlock != 1)
                problems.push_back(at + ": unlock_state " + std::to_string(unlock));
            // Goes by position in the list, not by id.
            if (i < 2 && unlock != 0)
                problems.push_back(at + ": the first two songs must be free");
            locked += unlock != 0;
            if (bpm < 80 || bpm > 160)
                problems.push_back(at + ": bpm " + std::to_string(bpm));

            const std::string idText = std::to_string(id);
            const std::filesystem::path audioPath = dir / "audio" / (idText + ".ogg");
            std::string error;
            const auto clip = engine::AudioClip::LoadStreamed(audioPath.string(), error);
            // Stays 0 if the audio fails to load, but CheckChart is called only when a clip
            // exists.
            double seconds = 0;
            if (!clip) {
                problems.push_back(audioPath.string() + ": " + error);
            } else {
                seconds = clip->lengthSeconds();
                if (clip->frequency() != 44100)
                    problems.push_back(audioPath.string() + ": " +
                                       std::to_string(clip->frequency()) + " Hz");
                if (seconds < 60 || seconds > 120)
                    problems.push_back(audioPath.string() + ": " + std::to_string(seconds) +
                                       " s long");
            }
            const std::filesystem::path chartPath = dir / "charts" / (idText + ".json");
            // Read even when the audio failed, so problems in the chart file itself still show up.
            const auto chartJson = ReadJson(chartPath, problems);
            if (!chartJson)
                continue;
            const auto chart = ParseChart(*chartJson, problems, chartPath.string());
            if (chart && clip) {
                for (const std::string& p : CheckChart(*chart, seconds))
                    problems.push_back(chartPath.string() + ": " + p);
            }
        }
        // Counts every array entry, including those skipped as malformed.
        if (list->size() < 8)
            problems.push_back("song_list.json: only " + std::to_string(list->size()) + " songs");
        // Indexing a map creates a missing entry as 0, so an absent category compares equal to
        // zero.
        if (perType[0] == 0 || perType[1] == 0)
            problems.push_back("song_list.json: wants songs of both categories");
        if (locked == 0)
            problems.push_back("song_list.json: no locked song");
    }
    for (const std::string& p : problems)
        report << "democontent: " << p << "\n";
    return problems.empty();
}

}  // namespace democontent
