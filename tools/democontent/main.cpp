// democontent: composes the demo songs and writes the content folder the
// desktop native SDK serves (song list, charts, audio, remote configuration).
//
//   democontent [--jobs N] <content-dir>   write everything
//   democontent --check <content-dir>      validate a folder written before

#include <audio/OggVorbisWriter.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Catalogue.h"
#include "Chart.h"
#include "Composer.h"
#include "ContentCheck.h"
#include "Synth.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Turns the song catalogue into a content folder, or checks a folder that already exists. Generate
// removes files of dropped songs, then lets several threads take songs from one shared counter;
// MakeSong takes a song from score through chart check to audio, and names its two files by the
// song's id. The threads also share a failure flag and a print lock. The remote configuration and
// the song list follow after the threads are joined, and are skipped if a song failed. The exit
// code is 0 for success, 1 for failure and 2 for bad arguments.
constexpr float kOggQuality = 0.3f;

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk shows up in the stream state tested below; a test
    // before the close could miss it.
    out.close();
    if (!out) {
        std::cerr << "democontent: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// One record a line: small, and readable in a diff.
std::string ChartText(const std::vector<democontent::ChartNote>& notes) {
    std::string text = "[\n";
    // Joined by hand because dump() would put the array on one line or spread each record over
    // several. The last record gets no comma, and an empty chart still gives a valid array.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const auto& n = notes[i];
        text += json{{"id", n.id}, {"t", n.t}, {"s", n.s}, {"e", n.e}, {"l", n.l}}.dump();
        text += i + 1 < notes.size() ? ",\n" : "\n";
    }
    return text + "]\n";
}

std::string SongListText(const std::vector<democontent::SongInfo>& songs) {
    // Starts as an array, so an empty catalogue is written as [] and not as null.
    json list = json::array();
    for (const auto& s : songs) {
        list.push_back({{"id", s.id},
                        {"name", s.name},
                        {"unlock_state", s.unlockState},
                        {"type", static_cast<int>(s.type)},
                        {"bpm", s.bpm}});
    }
    return list.dump(2) + "\n";
}

// A friendly default: group "B", which the game gives three hearts on every launch.
std::string RemoteConfigText() {
    return json{{"ab_test", "B"}, {"next_level_type", 0}, {"default_life", 3}}.dump(2) + "\n";
}

struct SongResult {
    bool ok = false;
    // One or more whole lines with their newlines: the statistics of a finished song or the
    // problems of its chart. Empty when a file could not be written.
    std::string summary;
};

// Runs on several threads at once, so it returns its text for the caller to print under the lock.
// The charts and audio folders must exist already.
SongResult MakeSong(const democontent::SongInfo& song, const fs::path& dir) {
    using namespace democontent;
    SongResult result;
    const auto started = std::chrono::steady_clock::now();
    const Score score = Compose(song);
    const std::vector<ChartNote> chart = BuildChart(score);
    // Checked before rendering, so a bad chart costs no synthesis and touches neither of the
    // song's files. The length comes from the score, as the composer rounds the wanted one.
    const auto problems = CheckChart(chart, score.seconds);
    if (!problems.empty()) {
        for (const auto& p : problems)
            result.summary += "democontent: song " + std::to_string(song.id) + ": " + p + "\n";
        return result;
    }
    const std::vector<float> pcm = Render(score);
    const std::string id = std::to_string(song.id);
    if (!engine::WriteOggVorbisFile((dir / "audio" / (id + ".ogg")).string(), pcm, 1, kSampleRate,
                                    kOggQuality) ||
        !WriteText(dir / "charts" / (id + ".json"), ChartText(chart)))
        return result;

    // Indexed directly by the note's type, so a new type beyond 3 needs a larger array.
    int kinds[4] = {};
    for (const auto& n : chart)
        ++kinds[n.t];
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    char line[256];
    std::snprintf(line, sizeof line,
                  "democontent: %2d %-20s %3.0f bpm %5.1f s, %3zu notes (%d long, %d stressed, %d "
                  "stars), %.0f ms\n",
                  song.id, song.name.c_str(), song.bpm, score.seconds, chart.size(), kinds[kLong],
                  kinds[kStress], kinds[kStar], ms);
    result.summary = line;
    result.ok = true;
    return result;
}

// Files of songs that are no longer in the catalogue would still be served.
void RemoveStale(const fs::path& folder, const std::string& extension,
                 const std::set<std::string>& keep) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // The stem is the song id: with "12" in the set 12.json stays, while 13.json goes if 13 is
        // not. Files with another extension are left alone.
        const fs::path& p = entry.path();
        if (entry.is_regular_file() && p.extension() == extension &&
            !keep.contains(p.stem().string()))
            fs::remove(p, ec);
    }
}

int Generate(const fs::path& dir, int jobs, bool verbose) {
    const auto& songs = democontent::DemoSongs();
    std::error_code ec;
    fs::create_directories(dir / "charts", ec);
    fs::create_directories(dir / "audio", ec);
    if (ec) {
        std::cerr << "democontent: cannot create " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    std::set<std::string> ids;
    for (const auto& s : songs)
        ids.insert(std::to_string(s.id));
    RemoveStale(dir / "charts", ".json", ids);
    RemoveStale(dir / "audio", ".ogg", ids);

    // A sorted copy, because the song list below is written in the catalogue's own order.
    std::vector<democontent::SongInfo> order(songs);
    // Longest first, so that two workers finish together.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex printing;
    auto work = [&] {
        // The atomic increment hands out an index once, so no two threads make the same song. A
        // failed song does not stop the others.
        for (std::size_t i = next++; i < order.size(); i = next++) {
            const SongResult r = MakeSong(order[i], dir);
            // Taken after MakeSong, so the slow work runs in parallel and only the printing waits.
            std::lock_guard lock(printing);
            if (verbose)
                std::cout << r.summary << std::flush;
            if (!r.ok) {
                std::cerr << "democontent: song " << order[i].id << " failed\n";
                failed = true;
            }
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: two jobs mean one extra thread.
    for (int j = 1; j < jobs; ++j)
        workers.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must end before it returns and
    // before the failure flag decides the result.
    for (auto& w : workers)
        w.join();
    if (failed)
        return 1;
    // The song list goes last: the build takes it as the sign that all is written.
    if (!WriteText(dir / "remote_config.json", RemoteConfigText()) ||
        !WriteText(dir / "song_list.json", SongListText(songs)))
        return 1;
    return 0;
}

int Usage() {
    std::cerr << "usage: democontent [--verbose] [--jobs N] <content-dir>\n"
                 "       democontent --check <content-dir>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--check") {
        if (!democontent::CheckContent(args[1], std::cerr))
            return 1;
        std::cout << "democontent: " << args[1] << " is fine\n";
        return 0;
    }
    int jobs = 2;
    std::size_t i = 0;
    // The line per song only on asking: the build prints the total alone.
    const bool verbose = !args.empty() && args[0] == "--verbose";
    if (verbose)
        i = 1;
    if (args.size() == i + 3 && args[i] == "--jobs") {
        // Text that is no number reads as 0 and becomes 1; 20 becomes 8.
        jobs = std::clamp(std::atoi(args[i + 1].c_str()), 1, 8);
        i += 2;
    }
    // Exactly the folder must remain. For --verbose --jobs 4 out, i goes from 1 to 3 and the four
    // arguments match; --jobs before --verbose ends in the usage text.
    if (args.size() != i + 1)
        return Usage();
    const auto started = std::chrono::steady_clock::now();
    const int rc = Generate(args[i], jobs, verbose);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "democontent: wrote " << args[i] << " in " << s << " s\n";
    return rc;
}
