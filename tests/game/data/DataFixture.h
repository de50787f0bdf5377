/*
 * Points the engine's log, console, data path and analytics hooks at one test object, so a test
 * can act through the managers and then check what was captured or written to disk. The world
 * exists from construction, SetUp attaches the hooks and makes the folder, and TearDown detaches
 * them and deletes it. Catalogues are not loaded by SetUp; a test that needs them calls
 * LoadCatalogues itself, and again after Restart.
 */
#pragma once
// A fresh world for the data managers (so fresh managers and empty event
// lists), a private persistent data folder, and the log and console lines captured.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "World.h"
#include "core/EventManager.h"
#include "data/MusicListDataMgr.h"
#include "data/NetworkManager.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"

namespace DemoLogic::testing {

/// Two Meower songs (the second locked) and two KPop songs (the first locked).
inline constexpr const char* kSongList = R"([
  {"id":101,"name":"Purr","unlock_state":0,"type":0,"bpm":120},
  {"id":102,"name":"Hiss","unlock_state":1,"type":0,"bpm":90.5},
  {"id":201,"name":"Meow Pop","unlock_state":2,"type":1,"bpm":128},
  {"id":202,"name":"Whisker","unlock_state":0,"type":1,"bpm":100}
])";

/// Both default cats and the default food, and a locked skin of every kind.
inline constexpr const char* kStoreList = R"([
  {"id":5001,"name":"Ginger","type":0,"unlock_type":0,"unlock_num":0},
  {"id":5002,"name":"Snow","type":0,"unlock_type":0,"unlock_num":0},
  {"id":5003,"name":"Tux","type":0,"unlock_type":0,"unlock_num":800},
  {"id":5005,"name":"Shade","type":0,"unlock_type":1,"unlock_num":3},
  {"id":5007,"name":"Tabby","type":0,"unlock_type":2,"unlock_num":5},
  {"id":5009,"name":"Coon","type":0,"unlock_type":3,"unlock_num":3},
  {"id":6001,"name":"Fish","type":1,"unlock_type":0,"unlock_num":0},
  {"id":6004,"name":"Milk","type":1,"unlock_type":1,"unlock_num":2}
])";

class DataFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SetConsoleToStdout(false);
        // The sinks and the observer below hold this fixture's address, so they must be gone
        // before it is destroyed; the ids are kept for that.
        m_LogSink = engine::AddLogSink(
            [this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
        m_ConsoleSink =
            engine::AddConsoleSink([this](const std::string& line) { console.push_back(line); });
        std::string pattern =
            (std::filesystem::temp_directory_path() / "catgame-data-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and
        // pattern then holds the real folder name. A failure here skips the test body, but
        // GoogleTest still runs TearDown, which removes the sinks added above.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::Application::SetPersistentDataPath(dir.string());
        NetworkManager::SetAnalyticsObserver(
            {[this](const std::string& name, const std::string& params) {
                 events.emplace_back(name, params);
             },
             [this](const std::string& key, const std::string& value) {
                 properties.emplace_back(key, value);
             }});
    }

    void TearDown() override {
        // Detached first, so nothing done later in the teardown is recorded as an event.
        NetworkManager::SetAnalyticsObserver({});
        engine::RemoveLogSink(m_LogSink);
        engine::RemoveConsoleSink(m_ConsoleSink);
        engine::SetLogToStderr(true);
        engine::SetConsoleToStdout(true);
        std::error_code ec;
        // A test may have taken away write access to the folder, and its files could not be
        // deleted without it. The error code overloads keep a failed cleanup from throwing.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
        engine::Application::SetPersistentDataPath("");
    }

    /// The game started again on the same data folder: a new world, so new
    /// managers and no handlers; the catalogues are not loaded yet.
    void Restart() {
        // The old world is destroyed before the new one is built, so the two never overlap. The
        // captured lists are not cleared and go on growing across the restart.
        m_World.reset();
        m_World.emplace();
        engine::Application::SetPersistentDataPath(dir.string());
    }

    // Restart destroys the world this refers to, so ask for it again afterwards.
    engine::Engine& World() { return *m_World; }

    /// Loads both catalogues as start-up does before the save.
    static void LoadCatalogues(const char* songs = kSongList, const char* store = kStoreList) {
        MusicListDataMgr::Instance()->OnInit(songs);
        StoreDataMgr::Instance()->InitStoreList(store);
    }

    static PlayerDataMgr* Player() { return PlayerDataMgr::Instance(); }

    std::string SavePath() const { return dir.string() + "/VantleGame.json"; }

    void WriteSave(const std::string& bytes) const {
        // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of
        // the statement, so the file is complete when this returns.
        std::ofstream(SavePath(), std::ios::binary) << bytes;
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string ReadSave() const { return ReadFile(SavePath()); }

    /// The names of the files in the data folder, sorted.
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no set order, and tests compare the result with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Matches part anywhere within a single line; text split over two lines is not found.
    bool Logged(const std::string& part) const {
        return std::any_of(logs.begin(), logs.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    bool Printed(const std::string& part) const {
        return std::any_of(console.begin(), console.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    std::filesystem::path dir;
    // Holds everything logged since SetUp; clear it to look at one step alone.
    std::vector<std::string> logs;
    std::vector<std::string> console;
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<std::pair<std::string, std::string>> properties;

  private:
    // Declared after the captured lists, so it is destroyed before them.
    std::optional<engine::World> m_World{std::in_place};
    int m_LogSink = 0;
    int m_ConsoleSink = 0;
};

}  // namespace DemoLogic::testing
