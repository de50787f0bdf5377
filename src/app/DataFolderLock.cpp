#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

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
    ::close(m_Fd);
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
    const std::string path = folder + "/" + kFileName;
    // The file only carries the lock: it is never written, so a stale one is harmless.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        m_HeldByOther = why == EWOULDBLOCK;
        error = m_HeldByOther ? "the data folder " + folder + " is in use by another game"
                              : "cannot lock " + path + ": " + std::strerror(why);
        return false;
    }
    HeldLocks()[key] = {fd, 1};
    m_Fd = fd;
    m_Key = key;
    return true;
}

}  // namespace app
