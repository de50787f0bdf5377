#pragma once
// A fresh headless world for the audio managers: clips written as Ogg files in
// a temp folder, the player's sound switch on, log and console lines captured.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "World.h"
#include "core/EventManager.h"
#include "core/TimeMgr.h"
#include "data/PlayerDataMgr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"
#include "platform/audio/OggTestFiles.h"

namespace DemoLogic::testing {

class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        m_LogSink = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
        m_ConsoleSink = engine::AddConsoleSink(
            [this](const std::string& line) { consoleLines.push_back(line); });
        PlayerDataMgr::Instance()->m_PlayerData.openEffectSound = 1;
    }
    void TearDown() override {
        world.scene().Clear();
        engine::RemoveLogSink(m_LogSink);
        engine::RemoveConsoleSink(m_ConsoleSink);
        engine::SetLogToStderr(true);
        engine::SetConsoleToStdout(true);
    }

    /// A decoded clip of `seconds` named `name`.
    std::shared_ptr<engine::AudioClip> Clip(const std::string& name, double seconds) {
        auto clip = engine::AudioClip::LoadDecoded(dir.WriteOgg(name + ".ogg", seconds));
        EXPECT_TRUE(clip);
        return clip;
    }
    /// Headless frames of 1/60 s covering `seconds`.
    void Run(double seconds) {
        const auto frames = std::lround(seconds * 60.0);
        for (long i = 0; i < frames; ++i)
            world.RunFrame(1.0f / 60);
    }

    engine::World world;
    audiotest::TempDir dir;
    std::vector<std::string> logLines;
    std::vector<std::string> consoleLines;

  private:
    int m_LogSink = 0;
    int m_ConsoleSink = 0;
};

}  // namespace DemoLogic::testing
