// catgame --script through the app itself: exit codes with their lines, the
// quit path writing the save, and the example script of docs/scripting.md.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FileSizeLimit.h"
#include "GameApp.h"
#include "JsonFile.h"
#include "core/EventManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/assets/TempResources.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a small content folder and a log catcher, and builds the app with MakeApp. Tests
// judge a run by the code that Run returns, the lines in the log and the save file under the data
// folder.
class ScriptAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        m_Dir = fs::temp_directory_path() /
                ("catgame-script-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(m_Dir / "content" / "charts");
        // Start-up needs only the song list and the remote configuration.
        std::ofstream(m_Dir / "content" / "song_list.json")
            << R"([{"id": 1, "name": "Song 1", "unlock_state": 0, "type": 0, "bpm": 120}])";
        std::ofstream(m_Dir / "content" / "remote_config.json")
            << R"({"ab_test": "B", "next_level_type": 0, "default_life": 3})";
        engine::SetConsoleToStdout(false);
        // In place before any app is made, so that messages from its construction and Boot are
        // caught as well.
        log = std::make_unique<testres::LogCatcher>();
    }
    void TearDown() override {
        // The app goes first, while the catcher still listens and the data folder still exists.
        app.reset();
        log.reset();
        engine::SetConsoleToStdout(true);
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    std::string WriteScript(const std::string& text) const {
        const fs::path p = m_Dir / "script.json";
        std::ofstream(p) << text;
        return p.string();
    }
    // The app belongs to the fixture, and the returned reference dies with the next call or with
    // TearDown. An assignment builds the new app before it destroys the old one, so a test that
    // needs several must reset app in between.
    app::GameApp& MakeApp(const std::string& scriptPath) {
        app::AppOptions o;
        o.headless = true;
        o.seed = 7;
        o.dataDir = (m_Dir / "data").string();
        o.contentDir = (m_Dir / "content").string();
        o.scriptPath = scriptPath;
        o.seconds = 300;  // a script that never ends must still stop
        app = std::make_unique<app::GameApp>(o);
        return *app;
    }
    fs::path SavePath() const { return m_Dir / "data" / "VantleGame.json"; }
    nlohmann::json ReadSave() const { return scenario::ReadJsonFile(SavePath()); }
    /// A record to save even where start-up has not made one yet.
    static void EnsureRecord() {
        auto* player = DemoLogic::PlayerDataMgr::Instance();
        if (!player->HasRecord())
            player->OnInit("");
    }

    std::unique_ptr<app::GameApp> app;
    std::unique_ptr<testres::LogCatcher> log;
    fs::path m_Dir;
};

// Each bad script must end Run with the same code and its own message before the first frame. The
// cases cover files that cannot be read, files that are too large, and texts that fail as JSON or
// as steps. Steps are counted from 1 in the messages: an error in the second entry says step 2.
TEST_F(ScriptAppTest, AnUnreadableScriptExitsWith2BeforeTheGameRuns) {
    const std::string tooLarge = "larger than the 16 MB a script may have";
    struct Case {
        const char* text;  ///< null: the file at `path`
        std::string path;  ///< empty: no file at all
        std::string error;
    };
    const Case kCases[] = {
        {nullptr, "", "cannot read the file"},
        {nullptr, m_Dir.string(), "it is a directory, not a script file"},
        {nullptr, "/dev/zero", tooLarge},  // without end: read until the machine gave out
        {nullptr, "big", tooLarge},        // a sparse file one byte past the bound
        {"tap the play button", "", "not JSON: "},
        {R"({"steps": []})", "", "not a JSON array of steps"},
        {R"([{"wait": 1}, {"tap": 5}])", "", R"(step 2: "tap" needs a string "Panel/Widget", not 5)"},
        {R"([{"wait": 1}, {"wait": 1e999}])", "", "step 2: the number 1e999 is out of range"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.error);
        // A case with a text gets it written to script.json. Otherwise its path is used as it
        // stands, except for the two special values handled below.
        std::string path = c.text ? WriteScript(c.text) : c.path;
        if (path.empty())
            path = (m_Dir / "no-such-script.json").string();
        if (path == "big") {
            path = WriteScript("");
            // Growing the empty file sets its length without writing the contents, so the test
            // stays quick.
            fs::resize_file(path, app::kMaxScriptBytes + 1);
        }
        app::GameApp& game = MakeApp(path);
        EXPECT_EQ(game.Run(), app::kScriptUnreadable);
        EXPECT_TRUE(log->Contains("catgame: script " + path + ": " + c.error)) << log->All();
        EXPECT_EQ(engine::Time::FrameCount(), 0) << "no frame ran";
        // Needed before the next round, or two apps would exist at once while MakeApp builds the
        // new one.
        app.reset();
        fs::remove(m_Dir / "script.json");
    }
}

// The step gives up after 120 seconds of game time. Staying under 121 shows that this limit ended
// the run, not the 300 seconds set in MakeApp.
TEST_F(ScriptAppTest, APanelThatNeverOpensExitsWith3AndSaysWhatWasAwaited) {
    app::GameApp& game = MakeApp(WriteScript(R"([{"waitPanel": "NoSuchPanel"}])"));
    EXPECT_EQ(game.Run(), app::kScriptFailed);
    EXPECT_TRUE(log->Contains(
        R"(catgame: script step 1 ({"waitPanel":"NoSuchPanel"}): waited 120 s of game time for panel "NoSuchPanel" to open)"))
        << log->All();
    EXPECT_LT(engine::Time::TimeSinceStart(), 121) << "the run stopped at the failure";
}

// Neither Run nor a single step follows the request, so the save can only have been written inside
// RequestQuit itself.
TEST_F(ScriptAppTest, RequestQuitWritesTheSaveAtOnceAndEndsTheLoop) {
    app::GameApp& game = MakeApp("");
    game.Boot();
    EnsureRecord();
    DemoLogic::PlayerDataMgr::Instance()->m_PlayerData.Coin = 4321;
    // Shows that Boot and the new record have not saved by themselves, which would make the check
    // below meaningless.
    ASSERT_FALSE(fs::exists(SavePath()));
    game.RequestQuit();
    EXPECT_TRUE(engine::Application::QuitRequested());
    const nlohmann::json save = ReadSave();
    ASSERT_TRUE(save.is_object()) << "no save at " << SavePath();
    EXPECT_EQ(save.value("Coin", 0), 4321);
}

// Boots before Run so that a record can be put in place first; the run is so short that start-up
// may not have made one.
TEST_F(ScriptAppTest, TheQuitStepEndsTheRunWithTheSaveWritten) {
    app::GameApp& game = MakeApp(WriteScript(R"([{"wait": 0.25}, {"quit": true}])"));
    game.Boot();
    EnsureRecord();
    ASSERT_FALSE(fs::exists(SavePath()));
    EXPECT_EQ(game.Run(), 0);
    // A quarter of a second is 15 frames; three frames either way are allowed, from 0.20 to 0.30
    // seconds.
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.25, 3.0 / 60) << "ended by the script";
    EXPECT_TRUE(ReadSave().is_object()) << "no save at " << SavePath();
}

// Each output that can fail has its own exit code and message. Where both the save and the
// screenshot fail, the code of the save is the one returned, and with nothing wrong the code is 0.
TEST_F(ScriptAppTest, AnOutputThatCouldNotBeWrittenEndsTheRunWithItsOwnCode) {
    struct Case {
        const char* what;
        bool fullDisk;  ///< no file may grow past a few bytes: the save cannot be written
        const char* screenshot;
        const char* trace;
        int code;
        const char* said;
    };
    const Case kCases[] = {
        {"the save", true, "", "", app::kSaveNotWritten, "文件写入失败:"},
        {"the save before the shot", true, "no-such-folder/shot.png", "", app::kSaveNotWritten,
         "文件写入失败:"},
        {"the screenshot", false, "no-such-folder/shot.png", "", app::kScreenshotNotWritten,
         "screenshot: cannot write"},
        {"the trace", false, "", "no-such-folder/trace.jsonl", app::kTraceNotWritten,
         "Trace: cannot write"},
        {"nothing", false, "shot.png", "trace.jsonl", 0, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        app::AppOptions o;
        o.headless = true;
        o.seed = 7;
        o.dataDir = (m_Dir / "data").string();
        o.contentDir = (m_Dir / "content").string();
        // Half a second of game time; here the frame count ends the run, not a script.
        o.frames = 30;
        if (*c.screenshot)
            o.screenshotPath = (m_Dir / c.screenshot).string();
        if (*c.trace)
            o.tracePath = (m_Dir / c.trace).string();
        // A new catcher for each case, so that a message left by an earlier one cannot satisfy
        // this check.
        log = std::make_unique<testres::LogCatcher>();
        int code = -1;
        {
            // Declared before the size limit and so destroyed after it: the limit is already
            // lifted when the game shuts down and when the results are checked.
            app::GameApp game(o);
            game.Boot();
            EnsureRecord();
            // Set only after Boot, so that start-up can still write what it needs and just the
            // writes of Run meet the limit.
            std::optional<testing_support::FileSizeLimit> full;
            if (c.fullDisk)
                full.emplace(64);
            code = game.Run();
        }
        EXPECT_EQ(code, c.code) << log->All();
        if (*c.said) {
            EXPECT_TRUE(log->Contains(c.said)) << log->All();
        }
    }
}

// Runs the script kept with the tools, found relative to the resource folder, so that a change to
// the game or the script that breaks the example is noticed. Ending in under 60 seconds shows that
// no wait ran into its limit.
TEST_F(ScriptAppTest, TheExampleScriptRunsAsDocumented) {
    const fs::path example =
        fs::path(CATGAME_RESOURCE_DIR) / ".." / "tools" / "scripts" / "start-up.json";
    app::GameApp& game = MakeApp(example.string());
    EXPECT_EQ(game.Run(), 0) << log->All();
    EXPECT_LT(engine::Time::TimeSinceStart(), 60) << "the loading screen came and went";
    EXPECT_TRUE(ReadSave().is_object()) << "no save at " << SavePath();
}

}  // namespace
