/*
 * Starts an opener program for an address and learns later how it ended, without blocking. Each
 * started child is noted in one list, which PollDesktopBrowsers empties of those that have ended;
 * opening another address polls first.
 */
#include "engine/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Log.h"

extern char** environ;

namespace engine {
namespace {

struct Opener {
    pid_t pid;
    std::string url, program;
};

std::vector<Opener>& Started() {
    static std::vector<Opener> openers;
    return openers;
}

}  // namespace

void PollDesktopBrowsers() {
    std::erase_if(Started(), [](const Opener& o) {
        int status = 0;
        // WNOHANG gives 0 while the child still runs, so its entry stays. Its own pid means it has
        // ended and is now reaped; an error drops the entry without a warning.
        const pid_t done = waitpid(o.pid, &status, WNOHANG);
        if (done == 0)
            return false;
        if (done == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            const std::string how =
                WIFEXITED(status) ? "exited with code " + std::to_string(WEXITSTATUS(status))
                                  : "was stopped by signal " + std::to_string(WTERMSIG(status));
            LogWarning("browser: cannot open '" + o.url + "': " + o.program + " " + how);
        }
        return true;
    });
}

bool OpenInDesktopBrowser(const std::string& url, const std::string& opener) {
    PollDesktopBrowsers();
    // argv wants writable strings, so the const arguments are copied.
    std::string program = opener;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno.
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        LogWarning("browser: cannot open '" + url + "': " + opener + ": " + std::strerror(err));
        return false;
    }
    Started().push_back({pid, url, opener});
    return true;
}

}  // namespace engine
