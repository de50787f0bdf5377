#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

DataFolderLock::~DataFolderLock() {
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
    m_HeldByOther = false;
    if (m_Fd >= 0)
        return true;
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
    m_Fd = fd;
    return true;
}

}  // namespace app
