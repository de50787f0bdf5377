// `catgame --headless --data-dir D --frames 600 --trace t.jsonl` in process, on
// an empty data folder: a first start from boot to the end of its start-up.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "JsonFile.h"
#include "engine/Log.h"

namespace startuptest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class StartupScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        m_Dir = fs::temp_directory_path() /
                ("catgame-startup-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "data");
        m_Log = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        engine::RemoveLogSink(m_Log);
        fs::remove_all(m_Dir);
        engine::SetConsoleToStdout(true);
        engine::SetLogToStderr(true);
    }

    /// Runs the game for 600 frames as the command line would; `content`
    /// empty: the demo content the build composed.
    void Run(const std::string& content = {}) {
        app::AppOptions o;
        o.headless = true;
        o.frames = 600;
        o.dataDir = (m_Dir / "data").string();
        o.tracePath = (m_Dir / "t.jsonl").string();
        o.contentDir = content;
        {
            app::GameApp game(o);
            ASSERT_EQ(game.Run(), 0);
        }
        std::ifstream in(m_Dir / "t.jsonl");
        for (std::string line; std::getline(in, line);)
            trace.push_back(json::parse(line));
    }
    /// The trace lines of one kind, in order.
    std::vector<json> Kind(const std::string& kind) const {
        std::vector<json> out;
        for (const auto& j : trace)
            if (j["kind"] == kind)
                out.push_back(j);
        return out;
    }
    std::vector<float> Progress() const {
        std::vector<float> out;
        for (const auto& j : Kind("event"))
            if (j["name"] == "OnLoadProgressNotity")
                out.push_back(j["args"][0].get<float>());
        return out;
    }
    /// Index in the trace of the first line with `kind` whose field `key` is `value`.
    long IndexOf(const std::string& kind, const std::string& key, const std::string& value,
                 const std::string& key2 = {}, const std::string& value2 = {}) const {
        for (size_t i = 0; i < trace.size(); ++i) {
            const json& j = trace[i];
            if (j["kind"] == kind && j.value(key, json()).is_string() && j[key] == value &&
                (key2.empty() || j.value(key2, json()) == value2))
                return static_cast<long>(i);
        }
        return -1;
    }
    json Save() const { return scenario::ReadJsonFile(m_Dir / "data" / "VantleGame.json"); }

    int LogCount(const std::string& needle) const {
        int n = 0;
        for (const auto& l : logs)
            n += l.find(needle) != std::string::npos;
        return n;
    }

    fs::path m_Dir;
    std::vector<json> trace;
    std::vector<std::string> logs;
    int m_Log = 0;
};

TEST_F(StartupScenarioTest, FirstStartLoadsTheDemoContentAndSavesANewPlayerOfTheRemoteGroup) {
    ASSERT_TRUE(fs::exists(std::string(CATGAME_GENERATED_DIR) + "/content/song_list.json"))
        << "the demo content is built by the democontent_files target";
    Run();
    ASSERT_FALSE(trace.empty());

    EXPECT_EQ(Progress(), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    const auto panels = Kind("panel");
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0]["panel"], "LoadingPanel");
    EXPECT_EQ(panels[0]["op"], "open");
    EXPECT_EQ(panels[1]["panel"], "LoadingPanel");
    EXPECT_EQ(panels[1]["op"], "close");
    // A new player starts on the first-play guide instead of the main screen.
    EXPECT_EQ(panels[2]["panel"], "GuidePanel");
    EXPECT_EQ(panels[2]["op"], "open");

    // The remote configuration is applied when its window ends, 2 s after the
    // save step: it brings the last progress step and the finish.
    double threeQuarters = -1, all = -1, finish = -1;
    for (const auto& j : Kind("event")) {
        if (j["name"] == "OnLoadProgressNotity" && j["args"][0] == 0.75)
            threeQuarters = j["time"];
        if (j["name"] == "OnLoadProgressNotity" && j["args"][0] == 1.0)
            all = j["time"];
        if (j["name"] == "OnLoadingFinishNotity")
            finish = j["time"];
    }
    EXPECT_NEAR(all - threeQuarters, 2.0, 0.05);
    EXPECT_EQ(finish, all);
    long applied = -1;
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i]["kind"] == "log" &&
            trace[i]["text"].get<std::string>().find("\"ab_test\": \"B\"") != std::string::npos)
            applied = static_cast<long>(i);
    ASSERT_GE(applied, 0) << "the demo content's remote configuration";
    EXPECT_LT(applied, IndexOf("event", "name", "OnLoadingFinishNotity"));
    // The bar completes in half a second, then the screen closes.
    EXPECT_NEAR(panels[1]["time"].get<double>() - finish, 0.5, 0.05);

    // Start-up itself logs no analytics: the first screens do.
    const long closed = IndexOf("panel", "panel", "LoadingPanel", "op", "close");
    for (const auto& j : Kind("analytics"))
        EXPECT_GT(IndexOf("analytics", "event", j["event"].get<std::string>()), closed) << j;

    const json save = Save();
    ASSERT_TRUE(save.is_object()) << "no save file of a new player";
    EXPECT_EQ(save["userType"], "B");
    // The guide's first step lasts until the first song is done.
    EXPECT_EQ(save["guideState"], 1);
    EXPECT_EQ(save["getSignReward"], 0);
    const std::string day = save["lastLoginDay"];
    EXPECT_EQ(day.size(), 10u);
    EXPECT_EQ(day[2], '-');
    EXPECT_EQ(day[5], '-');
}

TEST_F(StartupScenarioTest, WithoutASongListStartUpEndsWithTheNetworkErrorAfterTheRetries) {
    fs::create_directories(m_Dir / "content");
    Run((m_Dir / "content").string());
    // The first request and three retries, each answered by a failure.
    EXPECT_EQ(LogCount("nothing to answer OrvaneOnMusicListData"), 4);

    EXPECT_EQ(Progress(), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    const long error = IndexOf("panel", "panel", "NetworkErrorPanel", "op", "open");
    ASSERT_GE(error, 0);
    EXPECT_GT(error, IndexOf("event", "name", "OnLoadingFinishNotity"));
    EXPECT_EQ(IndexOf("panel", "panel", "NetworkErrorPanel", "op", "close"), -1);
    EXPECT_GE(IndexOf("panel", "panel", "LoadingPanel", "op", "close"), 0);

    // No remote configuration either: the new player is in group A.
    const json save = Save();
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save["userType"], "A");
}

}  // namespace
}  // namespace startuptest
