// What a run prints on the terminal: the start line, then warnings and errors;
// the game's own console lines only with --verbose, never with their markup,
// and in colour only when standard output is a terminal.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>


namespace {

namespace fs = std::filesystem;

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

/// Runs catgame headless for a few frames; its standard output, through a
/// pseudo-terminal when `terminal`, else a pipe. Standard error is dropped.
std::string RunCatgame(const fs::path& data, bool verbose, bool terminal) {
    std::vector<std::string> args = {CATGAME_EXE, "--headless", "--frames", "90", "--seed",
                                     "3", "--data-dir", data.string()};
    if (verbose)
        args.push_back("--verbose");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto exec = [&] {
        if (std::FILE* null = std::fopen("/dev/null", "w"))
            ::dup2(::fileno(null), STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    };
    int fd = -1;
    pid_t pid = -1;
    if (terminal) {
        pid = ::forkpty(&fd, nullptr, nullptr, nullptr);
        if (pid == 0)
            exec();
    } else {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return {};
        pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            exec();
        }
        ::close(pipeFds[1]);
        fd = pipeFds[0];
    }
    if (pid < 0)
        return {};
    std::string out = ReadAll(fd);  // a pseudo-terminal reads EIO once the child is gone
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(TerminalTest, TheGamesLinesShowOnlyWhenVerboseWithoutMarkupAndInColourOnATerminal) {
    const fs::path dir =
        fs::temp_directory_path() / ("catgame-terminal-" + std::to_string(::getpid()));
    const struct {
        bool verbose;
        bool terminal;
        bool gameLines;
        bool colour;
    } kCases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.verbose ? "--verbose" : "quiet") +
                     (c.terminal ? " on a terminal" : " into a pipe"));
        fs::remove_all(dir);
        const std::string out = RunCatgame(dir, c.verbose, c.terminal);
        EXPECT_EQ(out.rfind("Whisker Beat ", 0), 0u) << "the start line comes first:\n" << out;
        EXPECT_NE(out.find("headless"), std::string::npos);
        EXPECT_NE(out.find("data in " + dir.string()), std::string::npos);
        EXPECT_EQ(Count(out, "host debug:") > 0, c.gameLines) << out;
        if (!c.gameLines) {
            EXPECT_EQ(Count(out, "\n"), 1u) << "one start line and nothing else:\n" << out;
        }
        EXPECT_EQ(Count(out, "<color="), 0u) << out;
        EXPECT_EQ(Count(out, "\x1b[31mhost debug:") > 0, c.colour) << out;
        if (!c.colour) {
            EXPECT_EQ(Count(out, "\x1b["), 0u) << out;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
