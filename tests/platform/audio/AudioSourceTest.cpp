/*
 * Checks playback through the one process-wide mixer that all sources share. Time moves in two
 * ways: Frames advances the mixer by a headless frame clock, and Mix pulls output blocks as a
 * sound device would. Once SetDeviceActive(true) is called, the frame clock no longer moves a
 * source and only the frames pulled do. Because the mixer outlives each test, the fixture resets
 * it before and after, and tests that install a device clock or latency have to mind what they
 * leave behind.
 */
#include "audio/AudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "audio/AudioMixer.h"
#include "platform/audio/OggTestFiles.h"

namespace {

using engine::AudioMixer;
using engine::AudioPlayState;

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioMixer::Get().Reset();
        clip = engine::AudioClip::LoadDecoded(dir.WriteOgg("one.ogg", 1.0));
        ASSERT_TRUE(clip);
    }
    void TearDown() override {
        // gtest destroys the fixture only after TearDown, so the sources are dropped by hand here,
        // before the mixer they play through is reset.
        sources.clear();
        AudioMixer::Get().Reset();
    }
    // Each source sits behind its own unique_ptr, so the returned reference stays valid when a
    // later call grows the vector, until sources.clear().
    engine::AudioSource& NewSource(std::shared_ptr<engine::AudioClip> c) {
        sources.push_back(std::make_unique<engine::AudioSource>());
        sources.back()->SetClip(std::move(c));
        return *sources.back();
    }
    // Headless frames of 1/60 s.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            AudioMixer::Get().Advance(1.0 / 60);
    }
    static std::vector<float> Mix(int frames) {
        // The mixer writes two channels, so 480 frames need 960 floats.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        AudioMixer::Get().Mix(out.data(), frames);
        return out;
    }

    // Declared first and so destroyed last: sources and clip are gone before the folder holding
    // their file is removed.
    audiotest::TempDir dir;
    std::shared_ptr<engine::AudioClip> clip;
    std::vector<std::unique_ptr<engine::AudioSource>> sources;
};

TEST_F(AudioSourceTest, HeadlessPositionFollowsTheFrameClockAndPitch) {
    auto& a = NewSource(clip);
    auto& b = NewSource(clip);
    b.SetPitch(2.0f);
    a.Play();
    b.Play();
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FLOAT_EQ(a.time(), 0.0f);
    Frames(15);
    // 15 frames of 1/60 s are 0.25 s; at pitch 2 the same frames cover 0.5 s of the clip.
    EXPECT_NEAR(a.time(), 0.25f, 1e-5f);
    EXPECT_NEAR(b.time(), 0.5f, 1e-5f);
}

TEST_F(AudioSourceTest, PauseHoldsUnPauseContinuesStopRewinds) {
    auto& s = NewSource(clip);
    s.Play();
    Frames(30);
    s.Pause();
    EXPECT_EQ(s.state(), AudioPlayState::Paused);
    EXPECT_FALSE(s.isPlaying());
    Frames(30);
    // 30 frames brought it to 0.5 s and the 30 paused ones add nothing; the 6 frames after UnPause
    // then add 0.1 s.
    EXPECT_NEAR(s.time(), 0.5f, 1e-5f);
    s.UnPause();
    Frames(6);
    EXPECT_NEAR(s.time(), 0.6f, 1e-5f);
    s.Stop();
    EXPECT_EQ(s.state(), AudioPlayState::Stopped);
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    s.UnPause();  // only a paused source continues
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, OnceClipStopsAtItsEndAndALoopWraps) {
    auto& once = NewSource(clip);
    auto& looped = NewSource(clip);
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    // 75 frames are 1.25 s on a clip of 1 s: the plain source is held at 1.0, the looped one wraps
    // to 0.25.
    Frames(75);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_FLOAT_EQ(once.time(), 1.0f);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_NEAR(looped.time(), 0.25f, 1e-4f);
}

TEST_F(AudioSourceTest, SeekingPastTheEndLeavesTheSourceStoppedThere) {
    auto& s = NewSource(clip);
    s.Play();
    s.Pause();
    // The seek is clamped to the clip's length, so UnPause finds nothing left to play. Unlike
    // Stop, this leaves the position at the end and not at 0.
    s.SetTime(5.0f);
    s.UnPause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 1.0f);
    Frames(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 1.0f);
    // Nothing is read past the end.
    for (float v : Mix(480))
        EXPECT_EQ(v, 0.0f);

    auto& looped = NewSource(clip);
    looped.SetLoop(true);
    looped.Play();
    // A loop wraps a seek instead of clamping it: 2.25 s in a clip of 1 s lands at 0.25 s.
    looped.SetTime(2.25f);
    EXPECT_NEAR(looped.time(), 0.25f, 1e-5f);
    EXPECT_TRUE(looped.isPlaying());
}

TEST_F(AudioSourceTest, StreamedClipMixesLikeTheDecodedOneAcrossASeek) {
    // At 44100 Hz the file's rate differs from the mixer's, so the comparison covers the rate
    // conversion too.
    const std::string path = dir.WriteOgg("song.ogg", 2.0, 44100, 2, 330.0);
    auto decoded = engine::AudioClip::LoadDecoded(path);
    auto streamed = engine::AudioClip::LoadStreamed(path);
    auto& d = NewSource(decoded);
    d.Play();
    auto& s = NewSource(streamed);
    s.Play();
    s.SetVolume(0.0f);
    // Mixed one at a time: volume 0 keeps a voice out of the sum.
    auto expectSame = [&](int frames) {
        s.SetVolume(0.0f);
        d.SetVolume(1.0f);
        const auto a = Mix(frames);
        d.SetVolume(0.0f);
        s.SetVolume(1.0f);
        // Both voices moved during the first mix; move them back together.
        const float at = s.time();
        // 4096 frames at 48000 a second are about 0.085 s. Taking them off the position reached
        // puts both voices back where the first mix began, so the second mix covers the same
        // stretch.
        d.SetTime(at - static_cast<float>(frames) / AudioMixer::kRate);
        s.SetTime(at - static_cast<float>(frames) / AudioMixer::kRate);
        const auto b = Mix(frames);
        // A failed ASSERT returns from the lambda only; the test body goes on to its next step.
        ASSERT_EQ(a.size(), b.size());
        float peak = 0;
        for (float v : a)
            peak = std::max(peak, std::abs(v));
        // The sine has amplitude 0.5. Without this check two silent blocks would pass as equal.
        ASSERT_GT(peak, 0.4f);
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6f) << i;
    };
    expectSame(4096);  // crosses the decode window
    d.SetTime(1.5f);
    s.SetTime(1.5f);
    expectSame(2048);
}

TEST_F(AudioSourceTest, MixerSumsVoicesWithTheirVolume) {
    auto& a = NewSource(clip);
    a.Play();
    const auto one = Mix(256);
    // Stop rewinds, so both voices start the second mix at the clip's first frame, as the first
    // mix did. The same samples at 0.5 and at full volume then add up to 1.5 times the single
    // voice.
    a.Stop();
    a.Play();
    a.SetVolume(0.5f);
    auto& b = NewSource(clip);
    b.Play();
    const auto sum = Mix(256);
    for (std::size_t i = 0; i < one.size(); ++i)
        ASSERT_NEAR(sum[i], 1.5f * one[i], 1e-5f);
}

TEST_F(AudioSourceTest, DeviceModeMovesByFramesConsumedNotByTheFrameClock) {
    auto& s = NewSource(clip);
    s.Play();
    AudioMixer::Get().SetDeviceActive(true);
    Frames(30);
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    Mix(480);
    // 480 frames at 48000 a second.
    EXPECT_NEAR(s.time(), 0.01f, 1e-6f);
    AudioMixer::Get().SetDeviceActive(false);
}

TEST_F(AudioSourceTest, HeardTimeRunsOnTheDeviceClockBetweenBlocksAndStopsWithTheDevice) {
    auto& mixer = AudioMixer::Get();
    auto& s = NewSource(clip);
    auto& fast = NewSource(clip);
    fast.SetPitch(2.0f);
    double now = 10.0;
    // The clock reads the local `now`, so it must be taken out of the mixer again before this test
    // returns.
    mixer.SetDeviceClock([&now] { return now; });
    mixer.SetOutputLatencyFrames(512);
    mixer.SetDeviceActive(true);
    s.Play();
    fast.Play();
    // From Play until the first block is pulled there is no device time to go by, and heardTime
    // gives the start position.
    EXPECT_TRUE(s.awaitingDevice());
    EXPECT_DOUBLE_EQ(s.heardTime(), 0.0);

    // About 0.0107 s. In the steps below, heard time is the start of the latest block plus the
    // clock time since it was pulled, capped at one block and scaled by pitch.
    const double block = 512.0 / AudioMixer::kRate;
    struct Step {
        double mixAt;  ///< < 0: no block pulled
        double readAt;
        double heard, heardFast;
    };
    const Step steps[] = {
        {10.0, 10.0, 0.0, 0.0},        // the first block is only starting
        {-1, 10.004, 0.004, 0.008},    // between blocks: the device clock
        {-1, 10.5, block, 2 * block},  // a stalled device: at most one block on
        {10.5, 10.5 + 0.002, block + 0.002, 2 * block + 0.004},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.readAt);
        if (st.mixAt >= 0) {
            now = st.mixAt;
            Mix(512);
        }
        now = st.readAt;
        EXPECT_FALSE(s.awaitingDevice());
        EXPECT_NEAR(s.heardTime(), st.heard, 1e-9);
        EXPECT_NEAR(fast.heardTime(), st.heardFast, 1e-9);
    }
    // Paused, it holds where the device left it; a seek is the forecast until a block takes it.
    s.Pause();
    // Two blocks were mixed before the pause and this one adds nothing, so the heard time settles
    // at 2 * block however far the clock runs on.
    Mix(512);
    now += 1.0;
    EXPECT_NEAR(s.heardTime(), 2 * block, 1e-9);
    s.SetTime(0.5f);
    s.UnPause();
    EXPECT_TRUE(s.awaitingDevice());
    EXPECT_NEAR(s.heardTime(), 0.5, 1e-6);
    Mix(512);
    EXPECT_NEAR(s.heardTime(), 0.5, 1e-6);

    mixer.SetDeviceActive(false);
    mixer.SetDeviceClock(nullptr);
    // With the device off, the frame clock drives the source again and heardTime agrees with
    // time().
    Frames(6);
    EXPECT_FALSE(s.awaitingDevice());
    EXPECT_NEAR(s.heardTime(), static_cast<double>(s.time()), 1e-6);
}

// In the window the device mixes on its own thread; a read that lands while a
// block is being written must still tell where the song is, never 0.
TEST_F(AudioSourceTest, HeardTimeReadWhileTheDeviceMixesStaysWithTheSong) {
    auto song = engine::AudioClip::LoadStreamed(dir.WriteOgg("song.ogg", 60.0, 8000, 1));
    ASSERT_TRUE(song);
    auto& mixer = AudioMixer::Get();
    mixer.SetOutputLatencyFrames(512);
    mixer.SetDeviceActive(true);
    auto& s = NewSource(song);
    s.Play();
    std::atomic<int> blocks{0};
    std::atomic<int> reads{0};
    std::atomic<bool> stop{false};
    // Block after block with no pause: a read mostly meets a block half written.
    // The device goes on until the reader has had its turn, however busy the machine.
    const auto enough = [&] { return blocks.load() >= 2000 && reads.load() >= 200; };
    std::thread device([&] {
        std::vector<float> out(512 * 2);
        while (!stop.load() && !enough()) {
            mixer.Mix(out.data(), 512);
            blocks.fetch_add(1);
        }
    });
    const double block = 512.0 / AudioMixer::kRate;
    double last = 0;
    double worstDrop = 0;
    while (!enough()) {
        // During the first blocks the song is still near its start, where a reading close to 0
        // proves nothing.
        if (blocks.load() < 10 || s.awaitingDevice())
            continue;
        const double heard = s.heardTime();
        // Measured against the highest reading so far. A stray 0 read at 5 s would count as a drop
        // of 5 s, while the limit is two blocks, about 0.021 s.
        worstDrop = std::max(worstDrop, last - heard);
        last = std::max(last, heard);
        reads.fetch_add(1);
    }
    stop = true;
    // The thread uses locals of this test, and destroying a thread that is still joinable ends the
    // program, so nothing between its start and this join may return early.
    device.join();
    mixer.SetDeviceActive(false);
    mixer.SetOutputLatencyFrames(0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(last, 1000 * block);
    EXPECT_LE(worstDrop, 2 * block) << "a read never falls back more than the device's buffer";
}

TEST_F(AudioSourceTest, ChangingOrDroppingTheClipWhilePlayingIsSafe) {
    auto& s = NewSource(clip);
    s.Play();
    Mix(128);
    s.SetClip(nullptr);
    EXPECT_FALSE(s.isPlaying());
    s.Play();  // no clip: nothing
    EXPECT_FALSE(s.isPlaying());
    // The source let go of its clip above; dropping the fixture's share as well checks that mixing
    // needs neither.
    clip.reset();
    Mix(128);
    Frames(1);
    sources.clear();
    Mix(128);
    // A destroyed source must also leave the mixer's own list.
    EXPECT_EQ(AudioMixer::Get().SourceCount(), 0);
}

}  // namespace
