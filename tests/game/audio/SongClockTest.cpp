// The song and the song clock agree through pause, rollback and resume.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "audio/AudioMixer.h"
#include "audio/MusicAudioMgr.h"
#include "data/AudioOffsetSetting.h"
#include "engine/Trace.h"
#include "game/audio/AudioFixture.h"
#include "gameplay/GameRoot.h"

namespace DemoLogic {
namespace {

class SongClockTest : public testing::AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        MusicData song;
        // The id and the clip's name have to agree: the clip comes from "7.ogg", and the tests
        // look the record up as "7", the same text that becomes the current audio name.
        song.id = 7;
        PlayerDataMgr::Instance()->SetCurMusicData(song);
        GameDataMgr::Instance()->OnChangeCurPlayMusicData(song);
        // Songs arrive streamed from a local file, as the content loader gets them.
        auto clip = engine::AudioClip::LoadStreamed(dir.WriteOgg("7.ogg", 8.0, 44100, 2));
        ASSERT_TRUE(clip);
        MusicAudioMgr::Instance()->OnAddMusic(clip, false);
        root = engine::GameObject::Create("GameRoot")->AddComponent<GameRoot>();
        // Only the song clock is under test; start-up would load a save over the song.
        root->RunStartUp = false;
    }
    // Dereferences the record and its source without a check, so it needs the registration done in
    // SetUp.
    float SongTime() const {
        return MusicAudioMgr::Instance()->GetAudioData("7", false)->AudioSource()->time();
    }

    GameRoot* root = nullptr;
};

TEST_F(SongClockTest, PauseRollbackAndResumeKeepSongAndClockTogether) {
    root->StartPlayMusic();
    EXPECT_EQ(GameDataMgr::Instance()->CurPlayingAudioName, "7");
    EXPECT_TRUE(MusicAudioMgr::Instance()->GetIsPlaying("7", false));
    Run(4.0);
    EXPECT_NEAR(root->MusicTimer, 4.0, 1e-4);
    EXPECT_NEAR(SongTime(), 4.0f, 1e-3f);

    EventManager::OnGamePause.BroadCastEvent();
    EXPECT_FALSE(root->MusicPlaying);
    EXPECT_FALSE(MusicAudioMgr::Instance()->GetAudioData("7", false)->AudioSource()->isPlaying());
    // While paused, neither the song's position nor the playing flag may move on.
    Run(0.5);
    EXPECT_NEAR(SongTime(), 4.0f, 1e-3f);

    // Winds the clock back from 4.0 to 3.0 during the pause. Resume takes the song's position from
    // this timer, so the song jumps back to 3.0 too, and one more second brings both to 4.0 again.
    root->MusicTimer -= 1.0;
    EventManager::OnGameResume.BroadCastEvent();
    EXPECT_TRUE(root->MusicPlaying);
    EXPECT_NEAR(SongTime(), 3.0f, 1e-3f);
    Run(1.0);
    EXPECT_NEAR(root->MusicTimer, 4.0, 1e-4);
    EXPECT_NEAR(SongTime(), static_cast<float>(root->MusicTimer), 1e-3f);
}

// The end of a run only pauses the song, while the start of the next run turns that pause into a
// stop. This is what makes StartPlayMusic begin at zero instead of going on from one second.
TEST_F(SongClockTest, RunStartStopsTheSongAndTheEndPausesIt) {
    root->StartPlayMusic();
    Run(1.0);
    root->OnGameEnd(true);
    EXPECT_FALSE(root->MusicPlaying);
    EXPECT_TRUE(MusicAudioMgr::Instance()->GetAudioData("7", false)->IsPaused());
    root->OnGameStart(0);
    auto* record = MusicAudioMgr::Instance()->GetAudioData("7", false);
    EXPECT_TRUE(record->IsStopped());
    EXPECT_FALSE(record->AudioSource()->isPlaying());
    root->StartPlayMusic();
    EXPECT_FLOAT_EQ(SongTime(), 0.0f);
    // The record fetched before the restart is still the one in use, so its state can be read
    // through the same pointer.
    EXPECT_FALSE(record->IsStopped());
}

TEST_F(SongClockTest, AnOffsetDelaysTheNotesAgainstTheSong) {
    AudioOffsetSetting::SetOverride(100);
    EventManager::OnBeginGame.BroadCastEvent();
    EXPECT_NEAR(root->MusicTimer, -0.1, 1e-9);
    root->StartPlayMusic();
    Run(2.0);
    EXPECT_NEAR(SongTime(), 2.0f, 1e-3f);
    EXPECT_NEAR(root->MusicTimer, 1.9, 1e-4);
    EventManager::OnGamePause.BroadCastEvent();
    root->MusicTimer -= 1.0;
    EventManager::OnGameResume.BroadCastEvent();
    EXPECT_NEAR(SongTime(), 1.0f, 1e-3f)
        << "the song resumes where the clock says, plus the offset";
}

// A sound device that pulls 512-frame blocks at its own pace, on a clock the
// test owns, while the game runs frames of the test's choosing.
struct DeviceCase {
    const char* name;
    double speed;  ///< device blocks per block of real time
    int offsetMs;
};

class DeviceSongClockTest : public testing::AudioFixture {
  protected:
    static constexpr int kBlock = 512;

    void SetUp() override {
        AudioFixture::SetUp();
        auto& mixer = engine::AudioMixer::Get();
        mixer.SetDeviceClock([this] { return now; });
        mixer.SetOutputLatencyFrames(kBlock);
        mixer.SetDeviceActive(true);
        MusicData song;
        song.id = 3;
        PlayerDataMgr::Instance()->SetCurMusicData(song);
        GameDataMgr::Instance()->OnChangeCurPlayMusicData(song);
        // Three minutes, cheap to decode: the clock only needs the frames counted.
        auto clip = engine::AudioClip::LoadStreamed(dir.WriteOgg("3.ogg", 180.0, 8000, 1));
        ASSERT_TRUE(clip);
        MusicAudioMgr::Instance()->OnAddMusic(clip, false);
        root = engine::GameObject::Create("GameRoot")->AddComponent<GameRoot>();
        root->RunStartUp = false;
    }
    void TearDown() override {
        auto& mixer = engine::AudioMixer::Get();
        mixer.SetDeviceActive(false);
        mixer.SetDeviceClock(nullptr);
        mixer.SetOutputLatencyFrames(0);
        AudioFixture::TearDown();
    }

    // The device pulls every block due by `t` (its blocks come `speed` times as often as real
    // time).
    void DeviceUntil(double t) {
        std::vector<float> out(static_cast<std::size_t>(kBlock) * 2);
        while (nextBlock <= t) {
            now = nextBlock;
            engine::AudioMixer::Get().Mix(out.data(), kBlock);
            nextBlock += kBlock / (engine::AudioMixer::kRate * speed);
        }
        now = t;
    }
    // One game frame of `dt` real seconds, the device playing meanwhile.
    void Frame(double dt) {
        DeviceUntil(now + dt);
        world.RunFrame(static_cast<float>(dt));
    }
    // Song clock less the song as heard, in ms; none while the song waits for the device.
    std::optional<double> DriftMs() const {
        const auto heard = root->HeardSongTime();
        if (!heard)
            return std::nullopt;
        return (root->MusicTimer + AudioOffsetSetting::Seconds() - *heard) * 1000.0;
    }
    // Frames with a slightly uneven frame time until `seconds` of real time
    // passed; returns the largest drift seen from `settle` seconds on.
    double Play(double seconds, double settle = 0) {
        double worst = 0;
        const double end = now + seconds;
        const double from = now + settle;
        for (int i = 0; now < end; ++i) {
            Frame(i % 3 == 0 ? 0.0180 : 0.0159);
            if (const auto d = DriftMs(); d && now >= from)
                worst = std::max(worst, std::fabs(*d));
        }
        return worst;
    }

    GameRoot* root = nullptr;
    double now = 0;
    double nextBlock = 0;
    double speed = 1.0;
};

class DeviceSongClockCases : public DeviceSongClockTest,
                             public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceSongClockCases, FollowsTheDeviceThroughAStallAndARewind) {
    speed = GetParam().speed;
    if (GetParam().offsetMs != 0)
        AudioOffsetSetting::SetOverride(GetParam().offsetMs);
    EventManager::OnBeginGame.BroadCastEvent();
    root->StartPlayMusic();
    EXPECT_EQ(root->SongDeltaTime(), 0.0) << "the clock waits for the device to start the song";
    EXPECT_LE(Play(60.0, 0.1), 5.0);

    // A frame stalled for 0.6 s (the engine takes a third of it): set to the audio at once.
    Frame(0.6);
    EXPECT_LE(Play(1.0, 0.05), 5.0) << "caught up within a second of the stall";
    EXPECT_LE(Play(30.0), 5.0);

    // A dropped food: pause, the revive's second back, resume.
    EventManager::OnGamePause.BroadCastEvent();
    for (int i = 0; i < 30; ++i)
        Frame(1.0 / 60);
    const double paused = root->MusicTimer;
    root->MusicTimer -= 1.0;
    EventManager::OnGameResume.BroadCastEvent();
    EXPECT_LE(Play(0.5, 0.05), 5.0);
    EXPECT_NEAR(root->MusicTimer, paused - 1.0 + 0.5, 0.03);
    EXPECT_LE(Play(85.0), 5.0);
    EXPECT_GT(root->MusicTimer, 175.0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceSongClockCases,
    ::testing::Values(DeviceCase{"AtItsRate", 1.0, 0},
                      DeviceCase{"ClockFastByATenthPercent", 1.001, 0},
                      DeviceCase{"SlowByATenthPercentWithAnOffset", 0.999, 40}),
    [](const ::testing::TestParamInfo<DeviceCase>& p) { return std::string(p.param.name); });

TEST_F(DeviceSongClockTest, TheTraceGetsASyncLineOnceASecondOfSong) {
    const std::string path = dir.WriteBytes("trace.jsonl", "");
    ASSERT_TRUE(engine::Trace::Open(path));
    EventManager::OnBeginGame.BroadCastEvent();
    root->StartPlayMusic();
    Play(3.5);
    EventManager::OnGamePause.BroadCastEvent();
    Play(2.0);
    engine::Trace::Close();
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line); j["kind"] == "sync")
            lines.push_back(j);
    ASSERT_EQ(lines.size(), 3u) << "none while paused";
    for (const auto& j : lines) {
        EXPECT_NEAR(j["song"].get<double>(), j["audio"].get<double>(), 0.005);
        EXPECT_NEAR(j["drift_ms"].get<double>(),
                    (j["song"].get<double>() - j["audio"].get<double>()) * 1000, 0.2);
    }
}

TEST(SongClockFollowStep, NudgesByAtMostAMillisecondAndSnapsPastFifty) {
    struct Case {
        double clock, dt, target, step;
    };
    const Case cases[] = {
        {10.0, 0.016, 10.017, 0.016},   // 1 ms behind: within the dead band
        {10.0, 0.016, 10.020, 0.017},   // 4 ms behind: one millisecond more
        {10.0, 0.016, 10.0135, 0.015},  // 2.5 ms ahead: 1 ms less
        {10.0, 0.016, 10.060, 0.017},   // 44 ms behind: still only nudged
        {10.0, 0.016, 10.100, 0.100},   // 84 ms behind: set at once
        {10.0, 0.016, 9.900, -0.100},   // 116 ms ahead: set back at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_NEAR(GameRoot::FollowStep(c.clock, c.dt, c.target), c.step, 1e-9);
    }
}

}  // namespace
}  // namespace DemoLogic
