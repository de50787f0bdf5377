#pragma once
// Small Ogg Vorbis files written by the tests themselves, in a temp folder
// that goes away with the fixture, and a catch of engine log lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/OggVorbisWriter.h"
#include "engine/Log.h"

namespace audiotest {

/// A sine of `freq` Hz at amplitude 0.5, `channels` interleaved.
inline std::vector<float> Sine(double seconds, int rate, int channels, double freq = 440.0) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> pcm(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto s = static_cast<float>(
            0.5 * std::sin(2.0 * std::numbers::pi * freq * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c)
            pcm[i * static_cast<std::size_t>(channels) + c] = s;
    }
    return pcm;
}

/// A private temp folder for one test.
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = std::filesystem::temp_directory_path() /
                 ("catgame-audio-" + std::string(info->test_suite_name()) + "-" + info->name() +
                  "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    const std::filesystem::path& path() const { return m_Path; }

    /// Writes `name` (relative) as an Ogg Vorbis sine; returns the full path.
    std::string WriteOgg(const std::string& name, double seconds, int rate = 48000,
                         int channels = 1, double freq = 440.0) const {
        const auto p = m_Path / name;
        std::filesystem::create_directories(p.parent_path());
        EXPECT_TRUE(engine::WriteOggVorbisFile(p.string(), Sine(seconds, rate, channels, freq),
                                               channels, rate));
        return p.string();
    }
    std::string WriteBytes(const std::string& name, const std::string& bytes) const {
        const auto p = m_Path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

  private:
    std::filesystem::path m_Path;
};

/// Collects engine log lines while alive and keeps them off standard error.
class LogCatcher {
  public:
    LogCatcher() {
        engine::SetLogToStderr(false);
        m_Id = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogCatcher() {
        engine::RemoveLogSink(m_Id);
        engine::SetLogToStderr(true);
    }
    std::vector<std::string> lines;

  private:
    int m_Id = 0;
};

}  // namespace audiotest
