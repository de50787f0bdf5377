#include "DataFolderLock.h"

#include <filesystem>
#include <map>

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#define CATGAME_FOLDER_LOCK 1
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace app {
namespace {

/// Locks this process holds, by folder. A second game object in the same
/// process (a test making the next app before the last is gone) shares the
/// lock: only one of them runs frames at a time, and flock would refuse it.
struct Held {
    int fd = -1;
    int users = 0;
};
std::map<std::string, Held>& HeldLocks() {
    static std::map<std::string, Held> held;
    return held;
}

std::string KeyOf(const std::string& folder) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : canonical.string();
}

#ifdef CATGAME_FOLDER_LOCK
/// The folder opened and locked, or -1 with `error` (and `byOther`) set.
int LockFolder(const std::string& folder, std::string& error, bool& byOther) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the data folder " + folder + ": " + std::strerror(errno);
        return -1;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        byOther = why == EWOULDBLOCK;
        error = byOther ? "the data folder " + folder + " is in use by another game"
                        : "cannot lock the data folder " + folder + ": " + std::strerror(why);
        return -1;
    }
    return fd;
}

void Unlock(int fd) {
    ::close(fd);
}
#else
int LockFolder(const std::string&, std::string&, bool&) {
    return 0;
}

void Unlock(int) {}
#endif

}  // namespace

DataFolderLock::~DataFolderLock() {
    if (m_Fd < 0)
        return;
    auto& held = HeldLocks();
    auto it = held.find(m_Key);
    if (it != held.end() && --it->second.users > 0)
        return;
    if (it != held.end())
        held.erase(it);
    Unlock(m_Fd);
}

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    m_HeldByOther = false;
    if (m_Fd >= 0)
        return true;
    const std::string key = KeyOf(folder);
    if (auto it = HeldLocks().find(key); it != HeldLocks().end()) {
        ++it->second.users;
        m_Fd = it->second.fd;
        m_Key = key;
        return true;
    }
    const int fd = LockFolder(folder, error, m_HeldByOther);
    if (fd < 0)
        return false;
    HeldLocks()[key] = {fd, 1};
    m_Fd = fd;
    m_Key = key;
    return true;
}

}  // namespace app
