// The headless demo run.sh plays without a display: the real demo script on
// the demo content, through the app, with --demo saying each step on stdout.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FileSizeLimit.h"
#include "GameApp.h"
#include "JsonFile.h"
#include "core/EventManager.h"
#include "data/PlayerDataMgr.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

// The newline that ends the text adds no empty last line, but a blank line in between is kept, so
// the line counts checked below also notice a stray blank line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Plays whole demo runs inside the test process, with the save in a temporary folder. A test calls
// RunDemo, which returns the captured stdout and leaves the app's exit code in `exitCode`.
class DemoReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; a folder left by an
        // earlier process with the same id is cleared first.
        m_Dir = fs::temp_directory_path() / ("catgame-demo-" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        engine::SetLogToStderr(false);
    }
    void TearDown() override {
        engine::SetConsoleToStdout(true);
        engine::SetLogToStderr(true);
        // Given an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    /// Runs catgame as run.sh does without a display; returns its stdout.
    std::string RunDemo(const std::string& scriptPath) {
        app::AppOptions o;
        o.headless = true;
        o.autoplay = true;
        o.demo = true;
        o.seed = 11;
        o.scriptPath = scriptPath;
        o.dataDir = (m_Dir / "data").string();
        o.seconds = 600;  // a demo that never ends must still stop
        // The capture spans the game's whole life: the inner block destroys GameApp before the
        // output is fetched, so lines written on the way out are included.
        testing::internal::CaptureStdout();
        {
            app::GameApp game(o);
            exitCode = game.Run();
        }
        return testing::internal::GetCapturedStdout();
    }

    static std::string DemoScript() {
        return (fs::path(CATGAME_RESOURCE_DIR) / ".." / "tools" / "scripts" / "demo.json").string();
    }

    fs::path m_Dir;
    int exitCode = -1;
};

TEST_F(DemoReportTest, TheDemoSaysEachStepInOrderAndNothingElse) {
    const auto lines = SplitLines(RunDemo(DemoScript()));
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 6u) << testing::PrintToString(lines);
    // rfind from position 0 can match at the start alone, which makes it a starts-with test.
    for (const auto& l : lines)
        EXPECT_EQ(l.rfind("catgame demo: ", 0), 0u) << "the game's console must stay quiet: " << l;

    EXPECT_EQ(lines[0], "catgame demo: start-up done, first-play guide open");

    // A new player's current song is the first of the list the content serves.
    const auto list =
        scenario::ReadJsonFile(fs::path(CATGAME_GENERATED_DIR) / "content" / "song_list.json");
    ASSERT_TRUE(list.is_array() && !list.empty());
    // A stream leaves out trailing zeros: 120.0 prints as 120, and 98.5 as 98.5.
    std::ostringstream bpm;
    bpm << list[0]["bpm"].get<double>();
    EXPECT_EQ(lines[1], "catgame demo: playing " + list[0]["name"].get<std::string>() + " (" +
                            bpm.str() + " bpm)");

    // regex_match has to cover the whole line, so extra text fails it. The match keeps iterators
    // into lines[2], so `lines` must stay unchanged while the groups are read.
    std::smatch over;
    ASSERT_TRUE(std::regex_match(
        lines[2], over,
        std::regex(R"(catgame demo: song over: score (\d+), stars (\d), completed)")))
        << lines[2];
    const int score = std::stoi(over[1]);
    EXPECT_GT(score, 0);
    EXPECT_EQ(over[2], "3") << "autoplay catches every note, so every star lights";

    std::smatch paid;
    ASSERT_TRUE(std::regex_match(
        lines[3], paid, std::regex(R"(catgame demo: results: \+(\d+) coins, now (\d+) coins)")))
        << lines[3];
    EXPECT_EQ(std::stoi(paid[1]), score) << "the results screen pays the score as coins";

    const fs::path save = m_Dir / "data" / "VantleGame.json";
    EXPECT_NE(lines[4].find("./run.sh where there is a display"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], "catgame demo: quit, the save is in " + save.string())
        << "the last line says where the save went";
    // The save is read back from disk and held against the printed numbers: Coin against the new
    // balance, and the first song's best score against the score of this run.
    const auto record = scenario::ReadJsonFile(save);
    ASSERT_TRUE(record.is_object()) << "the quit wrote the save";
    EXPECT_EQ(record["Coin"], std::stoi(paid[2])) << "the coins said are the coins saved";
    EXPECT_EQ(record["playerMusicDatas"][0]["musicMaxScoreNum"], score);
}

TEST_F(DemoReportTest, ASaveThatCouldNotBeWrittenIsNotReportedAsWritten) {
    // An older save is there; the disk is full for this run's writes.
    const fs::path save = m_Dir / "data" / "VantleGame.json";
    fs::create_directories(save.parent_path());
    // The temporary stream closes at the end of the statement, so the older save is on disk before
    // the size limit starts.
    std::ofstream(save) << R"({"Coin":5,"playerMusicDatas":[],"playerActorDatas":[],)"
                           R"("playerFoodDatas":[]})";
    std::vector<std::string> lines;
    {
        // The limit lasts until the end of this block, before the checks below read the save;
        // `lines` is declared outside to outlive it.
        testing_support::FileSizeLimit full(1024);  // the captured output fits, the save does not
        lines = SplitLines(RunDemo(DemoScript()));
    }
    EXPECT_EQ(exitCode, app::kSaveNotWritten);

    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("stopped early") != std::string::npos;
                            }),
              0)
        << "the demo itself ran to its end";
    const std::string said = lines.back();
    EXPECT_EQ(
        said.rfind(
            "catgame demo: quit, but the save could not be written to " + save.string() + ": ", 0),
        0u)
        << said;
    // The system's text for EFBIG, the error of a write past the size limit: the report has to
    // pass the cause on.
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_EQ(scenario::ReadJsonFile(save)["Coin"], 5) << "the older save is untouched";
}

TEST_F(DemoReportTest, ADemoThatStopsEarlySaysSoAndStillEndsWithTheQuit) {
    const fs::path script = m_Dir / "stuck.json";
    // The first wait is met once start-up is over. The second names a panel that does not open, so
    // the script fails there, and the run must still finish with its quit line.
    std::ofstream(script)
        << R"([{"waitPanel": "LoadingPanel", "closed": true}, {"waitPanel": "NoSuchPanel"}])";
    const auto lines = SplitLines(RunDemo(script.string()));
    EXPECT_EQ(exitCode, app::kScriptFailed);
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("catgame demo: start-up done, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("catgame demo: the demo stopped early (exit code 3)", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[3].rfind("catgame demo: quit", 0), 0u) << lines[3];
}

}  // namespace
