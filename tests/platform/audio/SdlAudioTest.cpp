/*
 * Opens the SDL audio output on drivers that need no sound card and checks how it takes over the
 * mixer's clock. The driver is chosen by an environment variable, which the fixture saves and
 * restores, along with resetting the shared mixer. While the device is open, sources move by the
 * frames it consumes; after Close() the frame clock moves them again.
 */
#include "backend/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/AudioMixer.h"
#include "audio/AudioSource.h"
#include "platform/audio/OggTestFiles.h"

namespace {

using engine::AudioMixer;

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because a later setenv may invalidate the pointer from getenv.
        // Empty stands for not set.
        m_Driver = driver ? driver : "";
        AudioMixer::Get().Reset();
    }
    void TearDown() override {
        if (m_Driver.empty()) {
            ::unsetenv("SDL_AUDIODRIVER");
        } else {
            ::setenv("SDL_AUDIODRIVER", m_Driver.c_str(), 1);
        }
        AudioMixer::Get().Reset();
    }
    std::string m_Driver;
    audiotest::TempDir dir;
};

TEST_F(SdlAudioTest, NoSoundCardFallsBackToTheDummyDriverWithOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audiotest::LogCatcher log;
    engine::SdlAudio audio;
    ASSERT_TRUE(audio.Open());
    EXPECT_TRUE(audio.IsSilent());
    EXPECT_TRUE(AudioMixer::Get().IsDeviceActive());
    EXPECT_GT(audio.BufferFrames(), 0);
    EXPECT_LE(audio.BufferFrames(), 512);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("dummy"), std::string::npos) << log.lines[0];
    audio.Close();
    EXPECT_FALSE(AudioMixer::Get().IsDeviceActive());
    // A second Close must be harmless.
    audio.Close();
}

TEST_F(SdlAudioTest, SourcesFollowTheFramesTheDeviceConsumes) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto clip = engine::AudioClip::LoadDecoded(dir.WriteOgg("long.ogg", 5.0));
    ASSERT_TRUE(clip);
    engine::AudioSource source;
    source.SetClip(clip);
    engine::SdlAudio audio;
    ASSERT_TRUE(audio.Open());
    source.Play();
    // The device runs in real time, so a limit of 5 s turns a stalled device into a failure
    // instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.time() < 0.1f && std::chrono::steady_clock::now() < deadline) {
        // Advancing by zero adds no time of its own, so any progress seen comes from the device.
        AudioMixer::Get().Advance(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(source.time(), 0.1f);
    EXPECT_TRUE(source.isPlaying());
    audio.Close();
    // Headless again: the frame clock moves it.
    const float at = source.time();
    AudioMixer::Get().Advance(0.5);
    EXPECT_NEAR(source.time(), at + 0.5f, 1e-4f);
}

}  // namespace
