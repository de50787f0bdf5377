#include "engine/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "engine/Log.h"

extern char** environ;

namespace engine {
namespace {

std::vector<pid_t>& Started() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapEnded() {
    auto& pids = Started();
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool OpenInDesktopBrowser(const std::string& url, const std::string& opener) {
    ReapEnded();
    std::string program = opener;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        LogWarning("browser: cannot open '" + url + "': " + opener + ": " + std::strerror(err));
        return false;
    }
    Started().push_back(pid);
    return true;
}

}  // namespace engine
