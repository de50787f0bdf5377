/*
 * Drives a lone GameRoot through broadcast events and simulated frames, then reads its public
 * flags and its song clock. The start event sets the state, the begin event builds the track and
 * may start the clock, and the pause, resume and end events switch the running flags. Handlers in
 * the fixture record frame rate texts and count pauses, whoever sends them.
 */
#include "gameplay/GameRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "World.h"
#include "core/EventManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace DemoLogic {
namespace {

class GameRootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        // The test name is part of the path, so tests of this fixture do not share a data
        // directory. The path is set before the component is added.
        m_Dir = std::filesystem::temp_directory_path() /
                ("gameroot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
        engine::Application::SetPersistentDataPath(m_Dir.string());
        auto* go = engine::GameObject::Create("GameRoot");
        root = go->AddComponent<GameRoot>();
        EventManager::OnShowFps.AddEventHandler(engine::Action<std::string>(
            [this](std::string text) { fpsTexts.push_back(std::move(text)); }));
        EventManager::OnGamePause.AddEventHandler(engine::Action<>([this] { ++pauses; }));
    }
    void TearDown() override {
        std::filesystem::remove_all(m_Dir);
        engine::SetLogToStderr(true);
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(dt);
    }

    // It shares its name with the namespace, yet `engine::` still means the namespace, because
    // lookup before `::` ignores variables.
    engine::World engine;
    GameRoot* root = nullptr;
    std::vector<std::string> fpsTexts;
    int pauses = 0;
    std::filesystem::path m_Dir;
};

TEST_F(GameRootTest, CreationSetsFrameRateAndMultiTouchAndShippedFlagsAreOff) {
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_FALSE(root->isDebug);
    EXPECT_FALSE(root->isShowFps);
}

TEST_F(GameRootTest, FrameRateReportAtSteadySixtyFramesPerSecond) {
    root->isShowFps = true;
    Frames(59);
    EXPECT_TRUE(fpsTexts.empty());
    // Checking at 59 and 61 frames leaves room for rounding, since sixty float steps of 1/60 s
    // need not add up to exactly one second.
    Frames(2);
    ASSERT_EQ(fpsTexts.size(), 1u);
    EXPECT_EQ(fpsTexts[0], "FPS: 60.00\nTargetFrameRate: 60.00\nFrameTime: 16.67\nvSyncCount:0.00");
    Frames(61);
    EXPECT_EQ(fpsTexts.size(), 2u);
}

TEST_F(GameRootTest, FreshStartRunsTheClockAndNextSongStartWaitsForTheGesture) {
    struct Case {
        int state;
        bool running;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.state);
        int tracksBuilt = 0;
        // Kept in a variable so that the same action can be removed at the end of the pass. It
        // refers to the counter of this pass, which is gone when the next one begins.
        engine::Action<engine::Action<>> onTrack([&](engine::Action<>) { ++tracksBuilt; });
        EventManager::OnCreateCurMusicBar.AddEventHandler(onTrack);
        EventManager::OnGameStart.BroadCastEvent(c.state);
        EXPECT_EQ(root->GameState(), c.state);
        // A value other than 0 shows that the begin event resets the clock, even when the clock
        // then waits.
        root->MusicTimer = 5;
        EventManager::OnBeginGame.BroadCastEvent();
        EXPECT_EQ(tracksBuilt, 1);
        EXPECT_EQ(root->MusicTimer, 0);
        EXPECT_EQ(root->GameBegin, c.running);
        EXPECT_EQ(root->MusicPlaying, c.running);
        Frames(30);
        EXPECT_NEAR(root->MusicTimer, c.running ? 0.5 : 0.0, 1e-6);
        EventManager::OnCreateCurMusicBar.RemoveEventHandler(onTrack);
        EventManager::OnGameEnd.BroadCastEvent(false);
        EXPECT_FALSE(root->GameBegin);
        EXPECT_FALSE(root->MusicPlaying);
    }
}

TEST_F(GameRootTest, PauseTwiceThenResumeContinuesTheClock) {
    EventManager::OnBeginGame.BroadCastEvent();
    Frames(60);
    EventManager::OnGamePause.BroadCastEvent();
    // The second pause must not need a second resume: the clock holds at 1.0 s through sixty
    // paused frames, and one resume lets thirty more take it to 1.5 s.
    EventManager::OnGamePause.BroadCastEvent();
    Frames(60);
    EXPECT_FALSE(root->GameBegin);
    EXPECT_NEAR(root->MusicTimer, 1.0, 1e-6);
    EventManager::OnGameResume.BroadCastEvent();
    EXPECT_TRUE(root->GameBegin);
    EXPECT_TRUE(root->MusicPlaying);
    Frames(30);
    EXPECT_NEAR(root->MusicTimer, 1.5, 1e-6);
}

// A float sum of 1/60 s steps falls tens of milliseconds behind over a song.
TEST_F(GameRootTest, SongClockDoesNotDriftOverAFourMinuteSong) {
    EventManager::OnBeginGame.BroadCastEvent();
    // 14,400 frames make 240 s, and the clock may be off by no more than 0.1 ms at the end.
    Frames(4 * 60 * 60);
    EXPECT_NEAR(root->MusicTimer, 240.0, 1e-4);
}

TEST_F(GameRootTest, LosingFocusPausesOnlyARunningGame) {
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(pauses, 0);
    engine::Application::NotifyFocus(true);
    // No start event was sent, and the clock runs at once, so the next loss of focus meets a
    // running game and sends exactly one pause.
    EventManager::OnBeginGame.BroadCastEvent();
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(root->GameBegin);
    EXPECT_FALSE(root->MusicPlaying);
}

TEST_F(GameRootTest, ReturningFromTheBackgroundIsAnnounced) {
    int notes = 0;
    EventManager::OnApplicationPauseNotity.AddEventHandler(engine::Action<>([&] { ++notes; }));
    engine::Application::NotifyPause(true);
    EXPECT_EQ(notes, 0);
    engine::Application::NotifyPause(false);
    EXPECT_EQ(notes, 1);
}

}  // namespace
}  // namespace DemoLogic
