/*
 * Writes short sine files and loads them as audio clips in two ways, decoded up front or streamed,
 * from a path or from bytes in memory. Both ways must report the same name, rate, channel count
 * and length, and their readers must give the same kind of stereo output from a chosen frame. They
 * differ in what MemoryBytes() reports. Bad input has to give a null clip and one log line.
 */
#include "audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/audio/OggTestFiles.h"

namespace {

using audiotest::LogCatcher;
using audiotest::TempDir;

TEST(AudioClipTest, StreamedAndDecodedClipsReportTheFile) {
    TempDir dir;
    const std::string path = dir.WriteOgg("1001.ogg", 0.5, 44100, 2);
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "decoded");
        auto clip =
            streamed ? engine::AudioClip::LoadStreamed(path) : engine::AudioClip::LoadDecoded(path);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), "1001");
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 44100);
        // Samples are counted per channel: 0.5 s at 44100 Hz is 22050, not 44100 for the two
        // channels.
        EXPECT_EQ(clip->samples(), 22050);
        EXPECT_NEAR(clip->length(), 0.5f, 1e-6f);
        EXPECT_EQ(clip->IsStreamed(), streamed);
        // A streamed song holds no PCM: it decodes as it plays.
        if (streamed) {
            EXPECT_EQ(clip->MemoryBytes(), 0u);
        } else {
            // Decoded PCM is held as floats for both channels: 22050 * 2 * 4 = 176400 bytes.
            EXPECT_EQ(clip->MemoryBytes(), 22050u * 2 * sizeof(float));
        }
    }
}

TEST(AudioClipTest, ReaderGivesTheEncodedSignalFromAnyFrame) {
    TempDir dir;
    const std::string path = dir.WriteOgg("tone.ogg", 0.25, 48000, 1, 1000.0);
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "decoded");
        auto clip =
            streamed ? engine::AudioClip::LoadStreamed(path) : engine::AudioClip::LoadDecoded(path);
        ASSERT_TRUE(clip);
        auto reader = clip->OpenReader();
        ASSERT_TRUE(reader);
        // Frame 4800 is 0.1 s into a clip of 12000 frames, so the read starts from the middle and
        // not from the beginning.
        ASSERT_TRUE(reader->Seek(4800));
        // The reader delivers two floats per frame even for a mono clip, so the buffer needs twice
        // the frame count.
        std::vector<float> out(480 * 2);
        ASSERT_EQ(reader->Read(out.data(), 480), 480);
        float peak = 0;
        for (std::size_t i = 0; i < 480; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]);  // mono plays in both ears
            peak = std::max(peak, std::abs(out[2 * i]));
        }
        // At 1000 Hz and 48000 frames a second a period is 48 frames, so 480 frames hold ten full
        // waves and must reach the amplitude of 0.5. The tolerance allows for lossy encoding.
        EXPECT_NEAR(peak, 0.5f, 0.05f);
        // Seeking beyond the end is refused. From ten frames before the end, a read of 480 returns
        // the 10 that remain, and the next one returns 0.
        EXPECT_FALSE(reader->Seek(clip->samples() + 1));
        ASSERT_TRUE(reader->Seek(clip->samples() - 10));
        EXPECT_EQ(reader->Read(out.data(), 480), 10);
        EXPECT_EQ(reader->Read(out.data(), 480), 0);
    }
}

TEST(AudioClipTest, BadFilesFailWithOneLineNamingThem) {
    TempDir dir;
    const std::string good = dir.WriteOgg("good.ogg", 0.2);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // The truncated case keeps the first 200 bytes of a valid file, so it starts as real Ogg data
    // and fails later than plain text does. The folder case passes a path that exists but is not a
    // file.
    const Case cases[] = {
        {"missing", (dir.path() / "nope.ogg").string(), "file not found"},
        {"empty", dir.WriteBytes("empty.ogg", ""), "file is empty"},
        {"text", dir.WriteBytes("text.ogg", "this is not a sound at all"), "Ogg Vorbis"},
        {"truncated", dir.WriteBytes("cut.ogg", bytes.substr(0, 200)), "cannot load"},
        {"folder", dir.path().string(), "not a regular file"},
    };
    for (const Case& c : cases) {
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (streamed ? " streamed" : " decoded"));
            LogCatcher log;
            auto clip = streamed ? engine::AudioClip::LoadStreamed(c.path)
                                 : engine::AudioClip::LoadDecoded(c.path);
            EXPECT_FALSE(clip);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(c.path), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << log.lines[0];
        }
    }
}

TEST(AudioClipTest, MemoryLoadsNameTheClipAndRejectGarbage) {
    TempDir dir;
    std::ifstream in(dir.WriteOgg("m.ogg", 0.1), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    auto decoded = engine::AudioClip::LoadDecodedFromMemory(bytes, "song");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), "song");
    auto streamed = engine::AudioClip::LoadStreamedFromMemory(bytes, "song");
    ASSERT_TRUE(streamed);
    // A clip streamed from memory keeps the encoded bytes, so it reports their size where one
    // streamed from a file reports 0.
    EXPECT_EQ(streamed->MemoryBytes(), bytes.size());

    LogCatcher log;
    // Cut to 64 bytes only after both good loads; the two calls below must then log one line each.
    bytes.resize(64);
    EXPECT_FALSE(engine::AudioClip::LoadDecodedFromMemory(bytes, "bad"));
    EXPECT_FALSE(engine::AudioClip::LoadStreamedFromMemory({}, "none"));
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
