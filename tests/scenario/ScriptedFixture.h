#pragma once
// Whole-game runs driven by a --script, in process through GameApp, on a
// small content folder of the test's own: the trace, the save and the widgets
// the scripted player saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/OggVorbisWriter.h"
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Trace.h"
#include "sdk/OrvaneToolsManager.h"

namespace scripted {

namespace fs = std::filesystem;
using nlohmann::json;

/// One chart record: kind t, start s (ms), lane l.
inline json Food(int id, int t, int s, int l) {
    return {{"id", id}, {"t", t}, {"s", s}, {"e", s}, {"l", l}};
}

struct Song {
    int id;
    json chart;
    int unlockState = 0;
    /// "Song <id>" when empty.
    std::string name{};
    int type = 0;
    /// False: the song's audio file is missing from the content.
    bool audio = true;
};

struct RunOptions {
    bool autoplay = false;
    bool adsReady = false;
    double adSeconds = 0.5;
    /// `--ads-visible`: the ads the player did not ask for are served too.
    bool adsVisible = false;
    float fps = 60;
    /// `--status-bar`: the system status bar's height in UI units.
    float statusBar = 0;
};

class ScriptedRun : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// The song list, charts and a second of silence per song.
    void WriteContent(const std::vector<Song>& songs);

    /// A player who has been here before: one start-up to its end, then the
    /// guide marked done, `song` made the current song and `edit` applied.
    void ReturningPlayer(int song, const std::function<void(json&)>& edit = {});

    /// Runs the game with `steps` as its script; the app stays up afterwards
    /// so that the widgets can be looked at. Returns the exit code.
    int Play(const json& steps, RunOptions ro = {});

    void EndApp() { app.reset(); }

    fs::path SavePath() const { return m_Dir / "data" / "VantleGame.json"; }
    json Save() const;
    static json Record(const json& save, int id);

    /// Trace lines of `kind` whose `key` is `value`, in order.
    std::vector<json> Lines(const std::string& kind, const std::string& key,
                            const json& value) const;
    std::vector<json> Events(const std::string& name) const { return Lines("event", "name", name); }
    std::vector<json> Analytics(const std::string& name) const {
        return Lines("analytics", "event", name);
    }
    std::vector<json> PanelOps(const std::string& panel, const std::string& op) const {
        std::vector<json> out;
        for (const auto& l : Lines("panel", "panel", panel))
            if (l["op"] == op)
                out.push_back(l);
        return out;
    }
    /// Trace lines of the events named in `names`, in order, for sequence checks.
    std::vector<std::string> Sequence(const std::vector<std::string>& names) const;
    /// Whether a trace line, as written, holds `text`.
    bool Traced(const std::string& text) const {
        return std::any_of(rawTrace.begin(), rawTrace.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    static double Time(const json& line) { return line["time"].get<double>(); }

    std::unique_ptr<app::GameApp> app;
    std::vector<json> trace;
    /// The trace's lines as written (their fields in the game's order).
    std::vector<std::string> rawTrace;
    std::vector<std::string> logs;
    /// `--today` of the next Play: the local date of the start; empty: the clock's.
    std::string today;
    /// Called once a frame after the game's own update, while a run lasts.
    std::function<void()> onFrame;

  private:
    fs::path m_Dir;
    json m_Songs = json::array();
    int m_Log = 0;
};

}  // namespace scripted
