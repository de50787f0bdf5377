/*
 * Checks that resource names resolve only within the configured folders, and that web addresses
 * reach either an installed handler or a real child process in usable form. The child processes
 * are small shell scripts that leave files behind, which the tests wait for because the opener
 * runs on its own. Refusals and failures are counted through a log sink that keeps warnings.
 * Resource roots, the address handler, log sinks and the stderr switch outlive a single test, so
 * each test puts back those it changed when it finishes.
 */
#include "engine/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/DesktopBrowser.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

/// A folder of this process's own: the test suites of several builds may run at once.
fs::path TempPath(const std::string& name) {
    // Repeated calls in one process give the same path; nothing is created here.
    return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

TEST(ApplicationTest, ResourceFilesAreFoundOnlyInsideTheResourceFolders) {
    engine::Engine engine;
    const fs::path root = TempPath("app-resources-test");
    fs::create_directories(root / "Audio");
    std::ofstream(root / "Audio" / "1001.ogg") << "x";
    // This file really exists beside the root. Both "../app-outside.txt" and
    // "Audio/../../app-outside.txt" lead to it, so an empty result shows the climb was refused,
    // not that the target was absent.
    const fs::path outside = root.parent_path() / "app-outside.txt";
    std::ofstream(outside) << "x";
    const auto savedRoots = engine::Application::ResourceRoots();
    engine::Application::SetResourceRoots({root.string()});
    struct Case {
        const char* path;
        bool found;
    };
    // An absolute name matters because joining it to a root with the filesystem slash operator
    // discards the root. The empty name would otherwise stand for the root folder itself.
    for (const Case c :
         {Case{"Audio/1001.ogg", true}, Case{"Audio/1002.ogg", false}, Case{"", false},
          Case{"../app-outside.txt", false}, Case{"Audio/../../app-outside.txt", false},
          Case{"/etc/passwd", false}, Case{"\\etc\\passwd", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!engine::Application::FindResourceFile(c.path).empty(), c.found);
    }
    engine::Application::SetResourceRoots(savedRoots);
    fs::remove_all(root);
    fs::remove(outside);
}

// Only web pages reach the browser; everything else is one warning and nothing else.
TEST(ApplicationTest, OnlyHttpAndHttpsAddressesAreOpened) {
    std::vector<std::string> opened, warnings;
    engine::SetLogToStderr(false);
    // The sink holds references to local vectors, so it has to be removed before they go out of
    // scope.
    const int sink = engine::AddLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Warning)
            warnings.push_back(line);
    });
    // The handler takes the place of a browser and records what it is given.
    engine::Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    struct Case {
        const char* url;
        bool opens;
    };
    // The refused cases include a bare scheme with no host, a scheme that merely begins like
    // https, and addresses containing a space, a newline or a control character.
    for (const Case c :
         {Case{"https://example.com/privacy", true}, Case{"http://example.com/", true},
          Case{"https://", false}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"HTTPS-ish://x", false},
          Case{"https://example.com/a b", false}, Case{"https://example.com/\n--option", false},
          Case{"https://example.com/\x01", false}, Case{"", false}}) {
        const std::string url = c.url;
        SCOPED_TRACE(url);
        // Both lists start empty for each address, so the counts below belong to that address
        // alone.
        opened.clear();
        warnings.clear();
        engine::Application::OpenURL(url);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(warnings.size(), c.opens ? 0u : 1u);
    }
    // Drops the handler, which refers to the local list of opened addresses.
    engine::Application::SetOpenURLHandler(nullptr);
    engine::RemoveLogSink(sink);
    engine::SetLogToStderr(true);
}

// The opener gets the address as its one argument, untouched by any shell.
TEST(ApplicationTest, TheDesktopBrowserGetsTheAddressAsOneArgument) {
    const fs::path dir = TempPath("app-browser-test");
    // A process number can come round again, so leftovers from an earlier run are cleared; an old
    // got.txt would satisfy the wait below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path opener = dir / "fake-opener";
    const fs::path got = dir / "got.txt";
    // The script records its argument count, a bar and its first argument. An address split into
    // pieces would change the number or cut the text.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " << got.string() << "\n";
    // The stream creates a file without execute permission, which the script needs in order to be
    // started.
    fs::permissions(opener, fs::perms::owner_all);
    // The address is full of characters a shell acts on. Had one interpreted it, the semicolon
    // would end the command and touch would create the "pwned" file.
    const std::string url =
        "https://example.com/a;touch${IFS}" + (dir / "pwned").string() + "&$(id)`id`'\"q";
    ASSERT_TRUE(engine::OpenInDesktopBrowser(url, opener.string()));
    std::string text;
    // The opener runs alongside the test, so this waits up to 500 times 10 ms, about five seconds,
    // and stops at the first text read.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::ifstream in(got);
        std::getline(in, text);
        if (text.empty())
            ::usleep(10000);
    }
    EXPECT_EQ(text, "1|" + url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    std::vector<std::string> warnings;
    engine::SetLogToStderr(false);
    const int sink = engine::AddLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Warning)
            warnings.push_back(line);
    });
    // Nothing exists at this path, so the failure to start is known at once: the call returns
    // false and the warning is already there.
    EXPECT_FALSE(engine::OpenInDesktopBrowser("https://example.com/", (dir / "none").string()));
    EXPECT_EQ(warnings.size(), 1u) << "no browser: one line, and the game goes on";
    engine::RemoveLogSink(sink);
    engine::SetLogToStderr(true);
    fs::remove_all(dir);
}

// An opener that starts but finds no browser (xdg-open ends with code 3) is
// reported once it has ended; one that opened the page says nothing.
TEST(ApplicationTest, AnOpenerThatFailsIsReportedWhenItEnds) {
    const fs::path dir = TempPath("app-browser-exit-test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> warnings;
    engine::SetLogToStderr(false);
    const int sink = engine::AddLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Warning)
            warnings.push_back(line);
    });
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        const fs::path opener = dir / ("exit-" + std::to_string(code));
        const fs::path ran = dir / ("ran-" + std::to_string(code));
        // The marker file is made before the exit, so it proves the script ran even when success
        // logs nothing.
        std::ofstream(opener) << "#!/bin/sh\ntouch " << ran.string() << "\nexit " << code << "\n";
        fs::permissions(opener, fs::perms::owner_all);
        warnings.clear();
        // True says only that the opener started; its exit code comes to light later, through
        // polling.
        ASSERT_TRUE(engine::OpenInDesktopBrowser("https://example.com/", opener.string()));
        // Poll as the window's frames do until the opener has ended and been reaped.
        for (int i = 0; i < 500 && warnings.empty(); ++i) {
            engine::PollDesktopBrowsers();
            // Success gives no signal to wait for, so the loop keeps polling for 51 pauses, about
            // half a second, leaving time for a mistaken warning to appear. With code 3 the
            // warning itself ends the loop.
            if (fs::exists(ran) && code == 0 && i > 50)
                break;
            ::usleep(10000);
        }
        ASSERT_TRUE(fs::exists(ran));
        if (code == 0) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("exited with code 3"), std::string::npos) << warnings[0];
        }
    }
    engine::RemoveLogSink(sink);
    engine::SetLogToStderr(true);
    fs::remove_all(dir);
}

}  // namespace
