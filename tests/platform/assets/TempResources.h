/*
 * Both helpers change global engine state when built and put it right again when destroyed, so a
 * test holds them as locals or fixture members and needs no clean-up code. One swaps the resource
 * roots for a new temporary folder, the other listens to the log.
 */
#pragma once
// A throw-away resource folder for one test, and a log catcher.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/Addressables.h"
#include "assets/Resources.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace testres {

// The destructor brings back the roots found by the constructor, so objects whose lives overlap
// must be destroyed in reverse order. Copying is off because a second destructor would restore the
// roots and delete the folder again.
class TempResources {
  public:
    TempResources() {
        static int counter = 0;
        // The process id keeps test processes that run side by side apart, and the counter does
        // the same for objects within one process.
        m_Root = std::filesystem::temp_directory_path() /
                 ("catgame-res-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_Root / "res");
        m_SavedRoots = engine::Application::ResourceRoots();
        engine::Application::SetResourceRoots({root()});
        // Assets cached from the previous folder must go, or a load with the same path would
        // return the old content. The destructor clears again for the same reason.
        engine::Resources::ClearCache();
        engine::Addressables::Reset();
    }
    ~TempResources() {
        engine::Application::SetResourceRoots(m_SavedRoots);
        engine::Resources::ClearCache();
        engine::Addressables::Reset();
        // With an error code remove_all reports failure without throwing, which matters in a
        // destructor: an exception there would end the process.
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    /// The resource root.
    std::string root() const { return (m_Root / "res").string(); }
    /// A folder next to the root, outside it.
    std::string outside() const { return m_Root.string(); }

    /// Writes `text` at `relative` under the root (folders made as needed).
    void Write(const std::string& relative, const std::string& text) const {
        WriteAt(m_Root / "res" / relative, text);
    }
    // Takes a full path and does not tie it to the resource root, so tests can also place files
    // outside it. The stream is a temporary that closes at the end of its statement, so the file
    // is complete on return.
    static void WriteAt(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    /// An SVG picture of that size.
    void WriteSvg(const std::string& relative, int w, int h) const {
        Write(relative, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                            "\" height=\"" + std::to_string(h) +
                            "\"><rect width=\"10\" height=\"10\"/></svg>");
    }

  private:
    std::filesystem::path m_Root;
    std::vector<std::string> m_SavedRoots;
};

/// Collects engine log lines of warning level and above while alive.
class LogCatcher {
  public:
    LogCatcher() {
        engine::SetLogToStderr(false);
        // The sink holds a pointer to this object, so the object must not move or be copied while
        // it is registered.
        m_Id = engine::AddLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level != engine::LogLevel::Info)
                lines.push_back(line);
        });
    }
    ~LogCatcher() {
        // Unregistered before the members go, so that no later log line is written to a destroyed
        // list.
        engine::RemoveLogSink(m_Id);
        engine::SetLogToStderr(true);
    }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    bool Contains(const std::string& needle) const {
        for (const auto& l : lines)
            if (l.find(needle) != std::string::npos)
                return true;
        return false;
    }
    // Joins the kept lines, one per row, for failure messages and for checking that nothing was
    // logged.
    std::string All() const {
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    }
    std::vector<std::string> lines;

  private:
    int m_Id = 0;
};

}  // namespace testres
