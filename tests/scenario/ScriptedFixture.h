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
    float fps = 60;
    /// `--status-bar`: the system status bar's height in UI units.
    float statusBar = 0;
};

class ScriptedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        m_Dir = fs::temp_directory_path() / ("catgame-scripted-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(++counter));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "content" / "charts");
        fs::create_directories(m_Dir / "content" / "audio");
        engine::SetConsoleToStdout(false);
        engine::SetLogToStderr(false);
        m_Log = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& l) { logs.push_back(l); });
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& l : logs)
                std::cerr << "log: " << l << "\n";
        EndApp();
        engine::RemoveLogSink(m_Log);
        engine::SetLogToStderr(true);
        engine::SetConsoleToStdout(true);
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    /// The song list, charts and a second of silence per song.
    void WriteContent(const std::vector<Song>& songs) {
        const fs::path content = m_Dir / "content";
        json list = json::array();
        const std::vector<float> silence(22050, 0.0f);
        for (const Song& s : songs) {
            list.push_back({{"id", s.id},
                            {"name", s.name.empty() ? "Song " + std::to_string(s.id) : s.name},
                            {"unlock_state", s.unlockState},
                            {"type", s.type},
                            {"bpm", 120}});
            std::ofstream(content / "charts" / (std::to_string(s.id) + ".json")) << s.chart.dump();
            if (s.audio) {
                ASSERT_TRUE(engine::WriteOggVorbisFile(
                    (content / "audio" / (std::to_string(s.id) + ".ogg")).string(), silence, 1,
                    22050));
            }
        }
        m_Songs = list;
        std::ofstream(content / "song_list.json") << list.dump();
        std::ofstream(content / "remote_config.json")
            << R"({"ab_test": "B", "next_level_type": 0, "default_life": 3})";
    }

    /// A player who has been here before: one start-up to its end, then the
    /// guide marked done, `song` made the current song and `edit` applied.
    void ReturningPlayer(int song, const std::function<void(json&)>& edit = {}) {
        ASSERT_EQ(Play(json::parse(R"([{"waitPanel": "LoadingPanel"},
                                        {"waitPanel": "LoadingPanel", "closed": true},
                                        {"wait": 0.5}, {"quit": true}])")),
                  0);
        EndApp();
        json save = Save();
        ASSERT_TRUE(save.is_object()) << "start-up wrote no save";
        save["guideState"] = 0;
        for (const auto& s : m_Songs)
            if (s["id"] == song)
                save["curMusicData"] = s;
        if (edit)
            edit(save);
        std::ofstream(SavePath()) << save.dump();
        trace.clear();
    }

    /// Runs the game with `steps` as its script; the app stays up afterwards
    /// so that the widgets can be looked at. Returns the exit code.
    int Play(const json& steps, RunOptions ro = {}) {
        EndApp();
        trace.clear();
        rawTrace.clear();
        const fs::path script = m_Dir / "script.json";
        std::ofstream(script) << steps.dump();
        app::AppOptions o;
        o.headless = true;
        o.seed = 7;
        o.seconds = 120;  // a script that stalls still ends
        o.dataDir = (m_Dir / "data").string();
        o.contentDir = (m_Dir / "content").string();
        o.tracePath = (m_Dir / "trace.jsonl").string();
        o.scriptPath = script.string();
        o.autoplay = ro.autoplay;
        o.adsReady = ro.adsReady;
        o.adSeconds = ro.adSeconds;
        o.fps = ro.fps;
        o.statusBarHeight = ro.statusBar;
        o.today = today;
        app = std::make_unique<app::GameApp>(o);
        const int watch = app->engine().AddSystem(engine::FramePhase::PostLate, [this](float) {
            if (onFrame)
                onFrame();
        });
        const int code = app->Run();
        app->engine().RemoveSystem(watch);
        engine::Trace::Close();  // flushes; the app's own close then does nothing
        std::ifstream in(m_Dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            trace.push_back(json::parse(line));
            rawTrace.push_back(line);
        }
        return code;
    }

    void EndApp() { app.reset(); }

    fs::path SavePath() const { return m_Dir / "data" / "VantleGame.json"; }
    json Save() const {
        std::ifstream in(SavePath());
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        if (s.rfind("\xEF\xBB\xBF", 0) == 0)
            s.erase(0, 3);
        return json::parse(s, nullptr, false);
    }
    static json Record(const json& save, int id) {
        for (const auto& r : save.value("playerMusicDatas", json::array()))
            if (r.value("id", 0) == id)
                return r;
        return nullptr;
    }

    /// Trace lines of `kind` whose `key` is `value`, in order.
    std::vector<json> Lines(const std::string& kind, const std::string& key,
                            const json& value) const {
        std::vector<json> out;
        for (const auto& l : trace)
            if (l["kind"] == kind && l.value(key, json()) == value)
                out.push_back(l);
        return out;
    }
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
    std::vector<std::string> Sequence(const std::vector<std::string>& names) const {
        std::vector<std::string> out;
        for (const auto& l : trace)
            if (l["kind"] == "event" &&
                std::find(names.begin(), names.end(), l["name"].get<std::string>()) != names.end())
                out.push_back(l["name"].get<std::string>());
        return out;
    }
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
