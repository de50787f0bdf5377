// Rough handling of the whole game: a kill right after the results, two games
// on one data folder, a huge console line in the trace, a demo whose save
// cannot be written, and the game killed at random moments again and again.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>

#include "DataFolderLock.h"
#include "JsonFile.h"
#include "ScriptedFixture.h"
#include "core/Tools.h"
#include "data/PlayerDataMgr.h"
#include "ui/UIManager.h"

extern char** environ;

namespace scripted {
namespace {

using DemoLogic::PlayerDataMgr;

const json kThreeFoods =
    json::array({Food(1, 0, 1000, 1), Food(2, 3, 1500, 3), Food(3, 0, 2000, 2)});

TEST_F(ScriptedRun, AKillASecondAfterTheResultsPaidLosesNothing) {
    WriteContent({{1, kThreeFoods}});
    ReturningPlayer(1, [](json& save) { save["Coin"] = 100; });

    // Every frame: the coins held, and those a kill at that moment would leave.
    struct Frame {
        double time;
        int held;
        json onDisk;
    };
    std::vector<Frame> frames;
    onFrame = [&] {
        const json disk = scenario::ReadJsonFile(SavePath());
        frames.push_back({engine::Time::TimeSinceStart(), PlayerDataMgr::Instance()->Coin(),
                          disk.is_object() ? disk["Coin"] : json()});
    };
    ASSERT_EQ(Play(json::parse(R"([{"waitPanel": "UiMainPanel"}, {"wait": 0.5},
        {"gesture": "start"}, {"waitPanel": "SettlementPanel"}, {"wait": 4}, {"quit": true}])"),
                   {.autoplay = true}),
              0);
    onFrame = nullptr;

    const auto paid =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.held > 100; });
    ASSERT_NE(paid, frames.end()) << "the results paid nothing";
    const int coins = frames.back().held;
    EXPECT_GT(coins, 100);
    // The last frame is the quit's; every frame from a second after the pay
    // to just before it already has the coins on disk.
    int checked = 0;
    for (auto f = paid; f + 1 != frames.end(); ++f) {
        if (f->time < paid->time + PlayerDataMgr::kSaveInterval + 1e-6)
            continue;
        EXPECT_EQ(f->onDisk, f->held) << "at " << f->time << " s";
        ++checked;
    }
    EXPECT_GT(checked, 60) << "the script waits on the results well past the second";
}

/// A catgame process of the build, its exit code and its standard error, and
/// with `pipeOut` its standard output through a pipe.
class Child {
  public:
    Child(const std::vector<std::string>& args, const fs::path& errFile, bool pipeOut = false) {
        std::vector<std::string> all{CATGAME_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        int out[2] = {-1, -1};
        if (pipeOut && ::pipe2(out, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&files, out[1], 1);
            m_Out = out[0];
        } else {
            posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        m_Ok = posix_spawn(&m_Pid, all[0].c_str(), &files, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&files);
        if (out[1] >= 0)
            ::close(out[1]);
    }
    ~Child() {
        if (m_Ok && !m_Reaped)
            Kill();
        CloseOutput();
    }
    bool ok() const { return m_Ok; }
    pid_t pid() const { return m_Pid; }
    /// The next line of standard output, without its newline; empty at its end.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (m_Out >= 0 && ::read(m_Out, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    /// Stops reading standard output, as `head` does once it has its lines.
    void CloseOutput() {
        if (m_Out >= 0)
            ::close(m_Out);
        m_Out = -1;
    }
    void Kill() {
        ::kill(m_Pid, SIGKILL);
        Wait();
    }
    /// The exit code, or -signal when a signal ended it.
    int Wait() {
        int status = 0;
        while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_Reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

  private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    bool m_Ok = false;
    bool m_Reaped = false;
};

class ChildRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() /
                ("catgame-child-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    std::vector<std::string> Args(std::vector<std::string> extra) const {
        std::vector<std::string> a{"--headless", "--data-dir", (m_Dir / "data").string(), "--seed",
                                   "3"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    fs::path SavePath() const { return m_Dir / "data" / "VantleGame.json"; }
    std::string Err(const char* name) const {
        std::ifstream in(m_Dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool WaitFor(const std::function<bool()>& ready) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    fs::path m_Dir;
};

TEST_F(ChildRuns, ASecondGameOnAFolderInUseSaysSoAndLeavesTheSaveAlone) {
    Child first(Args({"--frames", "100000000"}), m_Dir / "first.err");
    ASSERT_TRUE(first.ok());
    // Start-up writes the new player's save (group, day, guide) within its
    // first seconds; the game then idles and the save stays as it is.
    auto saved = [&] {
        std::ifstream in(SavePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(WaitFor([&] {
        const json save = scenario::ReadJsonFile(SavePath());
        return save.is_object() && !save.value("lastLoginDay", "").empty();
    }));
    std::string bytes = saved();
    for (int quiet = 0; quiet < 20; ++quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (saved() != bytes) {
            bytes = saved();
            quiet = 0;
        }
    }

    Child second(Args({"--frames", "30"}), m_Dir / "second.err");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.Wait(), app::kDataFolderInUse);
    EXPECT_EQ(Err("second.err"), "catgame: the data folder " + (m_Dir / "data").string() +
                                     " is in use by another game; quitting without touching its "
                                     "save\n");
    EXPECT_EQ(saved(), bytes);

    // The lock is no file that can be deleted under the running game.
    for (const auto& entry : fs::directory_iterator(m_Dir / "data"))
        if (entry.path() != SavePath())
            fs::remove_all(entry.path());
    Child again(Args({"--frames", "30"}), m_Dir / "again.err");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.Wait(), app::kDataFolderInUse) << Err("again.err");
    EXPECT_EQ(saved(), bytes);

    // A killed game leaves no lock behind.
    first.Kill();
    Child third(Args({"--frames", "30"}), m_Dir / "third.err");
    EXPECT_EQ(third.Wait(), 0) << Err("third.err");
}

/// The save file's identity: every write replaces the file, so a new one
/// means a write happened.
ino_t SaveInode(const fs::path& save) {
    struct stat st {};
    return ::stat(save.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(ChildRuns, SignalsFromOutsideQuitWithTheSaveWritten) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(m_Dir / "data");
        fs::create_directories(m_Dir / "data");
        Child game(Args({"--frames", "100000000"}), m_Dir / "game.err");
        ASSERT_TRUE(game.ok());
        // Start-up's own write (group, day, guide) first; the game then idles.
        ASSERT_TRUE(WaitFor([&] {
            const json save = scenario::ReadJsonFile(SavePath());
            return save.is_object() && !save.value("lastLoginDay", "").empty();
        }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const ino_t idle = SaveInode(SavePath());
        ::kill(game.pid(), signal);
        EXPECT_EQ(game.Wait(), 0) << Err("game.err");
        EXPECT_NE(SaveInode(SavePath()), idle) << "the quit wrote the save";
        EXPECT_TRUE(scenario::ReadJsonFile(SavePath()).is_object());
    }
}

TEST_F(ChildRuns, StandardOutputGoingAwayQuitsWithTheSaveWrittenAndIsNoError) {
    // As `catgame --demo | head -n 1`: the reader goes after the first line,
    // while the game waits on the main screen before its song.
    const fs::path script = m_Dir / "demo.json";
    std::ofstream(script) << R"([{"waitPanel": "LoadingPanel", "closed": true}, {"wait": 120},
        {"gesture": "start"}, {"waitPanel": "SettlementPanel"}, {"wait": 5}])";
    Child game(Args({"--autoplay", "--demo", "--script", script.string()}), m_Dir / "game.err",
               true);
    ASSERT_TRUE(game.ok());
    EXPECT_EQ(game.ReadLine().rfind("catgame demo: start-up done", 0), 0u);
    game.CloseOutput();
    EXPECT_EQ(game.Wait(), 0) << Err("game.err");
    EXPECT_EQ(Err("game.err"), "") << "nothing to say about it";
    const json save = scenario::ReadJsonFile(SavePath());
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save["playerMusicDatas"][0]["musicMaxScoreNum"], 0)
        << "it quit before its song was played";
}

TEST_F(ChildRuns, TheLockIsSharedWithinAProcessAndHeldUntilItsLastUserGoes) {
    // As when a test makes its next app before the last one is gone.
    auto first = std::make_unique<app::DataFolderLock>();
    auto second = std::make_unique<app::DataFolderLock>();
    std::string error;
    ASSERT_TRUE(first->Acquire((m_Dir / "data").string(), error)) << error;
    ASSERT_TRUE(second->Acquire((m_Dir / "data" / ".").string(), error)) << error;
    first.reset();
    {
        Child other(Args({"--frames", "2"}), m_Dir / "other.err");
        EXPECT_EQ(other.Wait(), app::kDataFolderInUse);
    }
    second.reset();
    Child other(Args({"--frames", "2"}), m_Dir / "other.err");
    EXPECT_EQ(other.Wait(), 0) << Err("other.err");
}

TEST_F(ChildRuns, KilledAtRandomMomentsTheSaveAlwaysParsesAndCoinsNeverGoBack) {
    const std::string demo =
        (fs::path(CATGAME_RESOURCE_DIR) / ".." / "tools" / "scripts" / "demo.json").string();
    const auto args = Args({"--autoplay", "--fps", "30", "--script", demo});
    // One whole run first: how long a run takes here, and its coins.
    const auto start = std::chrono::steady_clock::now();
    {
        Child whole(args, m_Dir / "run.err");
        ASSERT_EQ(whole.Wait(), 0) << Err("run.err");
    }
    const auto runTime = std::chrono::steady_clock::now() - start;
    json first = scenario::ReadJsonFile(SavePath());
    int coins = first.value("Coin", -1);
    ASSERT_GT(coins, 0);
    // The demo starts its song with the gesture on the first screen: past the
    // first-play guide, that is the main screen.
    first["guideState"] = 0;
    std::ofstream(SavePath()) << first.dump();

    // Kills anywhere in a run: start-up, the song, the results' pay, the quit's
    // write. The moments are random but the same every time.
    std::mt19937 random(19);
    std::uniform_int_distribution<long long> at(
        0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
    constexpr int kKills = 50;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        Child run(args, m_Dir / "run.err");
        ASSERT_TRUE(run.ok());
        std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
        run.Kill();
        const json save = scenario::ReadJsonFile(SavePath());
        ASSERT_TRUE(save.is_object() && save.contains("playerMusicDatas")) << "the save parses";
        const int now = save.value("Coin", -1);
        EXPECT_GE(now, coins) << "coins never go backwards";
        coins = now;
    }
    // Nothing else in the folder but the save: no temporary left
    // over once a game started again, nothing moved aside.
    Child last(args, m_Dir / "run.err");
    ASSERT_EQ(last.Wait(), 0) << Err("run.err");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(m_Dir / "data"))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, std::vector<std::string>{"VantleGame.json"});
    EXPECT_GT(scenario::ReadJsonFile(SavePath()).value("Coin", -1), coins);
}

/// A console line of a megabyte, traced: no regular expression, no deep stack.
TEST_F(ScriptedRun, AHugeConsoleLineIsWrittenAndTracedWhole) {
    WriteContent({{1, kThreeFoods}});
    const std::string huge(1 << 20, 'x');
    bool said = false;
    onFrame = [&] {
        if (said)
            return;
        said = true;
        DemoLogic::Tools::Debug(DemoLogic::GlobalEnum::DebugColor::Red, huge);
        DemoLogic::Tools::Debug(DemoLogic::GlobalEnum::DebugColor::Normal,
                                "<color=#ff0000ff>" + huge);
    };
    ASSERT_EQ(Play(json::parse(R"([{"wait": 0.1}, {"quit": true}])")), 0);
    onFrame = nullptr;
    std::vector<json> lines;
    for (const auto& l : trace)
        if (l["kind"] == "log" && l.value("text", "").size() > huge.size())
            lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["text"], "host debug:" + huge);
    EXPECT_EQ(lines[0]["color"], "red");
    EXPECT_EQ(lines[1]["text"], "host debug:<color=#ff0000ff>" + huge) << "untagged at its end";
    EXPECT_FALSE(lines[1].contains("color"));
}

}  // namespace
}  // namespace scripted
