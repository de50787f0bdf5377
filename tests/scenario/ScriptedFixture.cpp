/*
 * Runs the whole game in process on a temporary folder and reads back what it left behind.
 * WriteContent fills the content folder and must come before ReturningPlayer, which plays one
 * start-up and then edits the save it produced. Play writes the steps to a script file, runs a
 * GameApp to its end and loads the trace into `trace` and `rawTrace`, which Lines and Sequence
 * then filter. The data folder stays between the Plays of one test, so a later run starts from the
 * earlier one's save.
 */
#include "ScriptedFixture.h"

#include "JsonFile.h"

namespace scripted {

void ScriptedRun::SetUp() {
    static int counter = 0;
    // The process id keeps test processes running side by side apart, and the counter the tests
    // within one process.
    m_Dir = fs::temp_directory_path() /
            ("catgame-scripted-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir / "content" / "charts");
    fs::create_directories(m_Dir / "content" / "audio");
    engine::SetConsoleToStdout(false);
    engine::SetLogToStderr(false);
    m_Log =
        engine::AddLogSink([this](engine::LogLevel, const std::string& l) { logs.push_back(l); });
}

void ScriptedRun::TearDown() {
    if (HasFailure())
        for (const auto& l : logs)
            std::cerr << "log: " << l << "\n";
    // The app goes before the sink, so its shutdown is still logged, and before the folder its
    // files are in.
    EndApp();
    engine::RemoveLogSink(m_Log);
    engine::SetLogToStderr(true);
    engine::SetConsoleToStdout(true);
    std::error_code ec;
    fs::remove_all(m_Dir, ec);
}

void ScriptedRun::WriteContent(const std::vector<Song>& songs) {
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
        const fs::path audio = content / "audio" / (std::to_string(s.id) + ".ogg");
        if (s.audio)
            ASSERT_TRUE(engine::WriteOggVorbisFile(audio.string(), silence, 1, 22050));
        else
            fs::remove(audio);  // left by an earlier WriteContent of the test
    }
    // Kept so that ReturningPlayer can copy a song's full record into the save.
    m_Songs = list;
    std::ofstream(content / "song_list.json") << list.dump();
    std::ofstream(content / "remote_config.json")
        << R"({"ab_test": "B", "next_level_type": 0, "default_life": 3})";
}

void ScriptedRun::ReturningPlayer(int song, const std::function<void(json&)>& edit) {
    ASSERT_EQ(Play(json::parse(R"([{"waitPanel": "LoadingPanel"},
                                    {"waitPanel": "LoadingPanel", "closed": true},
                                    {"wait": 0.5}, {"quit": true}])")),
              0);
    // The next Play ends a running app first, which would then happen after the edit; ending it
    // here keeps it from writing over the changed save.
    EndApp();
    json save = Save();
    ASSERT_TRUE(save.is_object()) << "start-up wrote no save";
    save["guideState"] = 0;
    for (const auto& s : m_Songs)
        if (s["id"] == song)
            save["curMusicData"] = s;
    // Runs last, so it can override the guide state and the current song set above.
    if (edit)
        edit(save);
    std::ofstream(SavePath()) << save.dump();
    trace.clear();
}

int ScriptedRun::Play(const json& steps, RunOptions ro) {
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
    o.adsVisible = ro.adsVisible;
    o.adSeconds = ro.adSeconds;
    o.fps = ro.fps;
    o.statusBarHeight = ro.statusBar;
    o.today = today;
    app = std::make_unique<app::GameApp>(o);
    // The callback looks up `onFrame` on each call, so a test may set or change it at any time
    // before or during a run.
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

json ScriptedRun::Save() const {
    return scenario::ReadJsonFile(SavePath());
}

// Gives a JSON null when the save has no record for `id` or no list of records at all.
json ScriptedRun::Record(const json& save, int id) {
    for (const auto& r : save.value("playerMusicDatas", json::array()))
        if (r.value("id", 0) == id)
            return r;
    return nullptr;
}

std::vector<json> ScriptedRun::Lines(const std::string& kind, const std::string& key,
                                     const json& value) const {
    std::vector<json> out;
    for (const auto& l : trace)
        if (l["kind"] == kind && l.value(key, json()) == value)
            out.push_back(l);
    return out;
}

// The order is that of the trace, not of `names`, and repeats stay: for names A and B, a trace of
// B, A, B gives B, A, B.
std::vector<std::string> ScriptedRun::Sequence(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const auto& l : trace)
        if (l["kind"] == "event" &&
            std::find(names.begin(), names.end(), l["name"].get<std::string>()) != names.end())
            out.push_back(l["name"].get<std::string>());
    return out;
}

}  // namespace scripted
