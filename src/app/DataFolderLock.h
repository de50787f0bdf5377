#pragma once
// One game per data folder: two games writing one save would undo each
// other's progress. The lock is an flock on the folder itself, held on an
// open descriptor: the system drops it when the game dies however it dies, so
// a killed game never blocks the next start, and there is no lock file that
// could be deleted under a running game. Where there are no processes to
// share a folder (a web build) it always succeeds.

#include <string>

namespace app {

/// Exit code of a start on a data folder another game process is using.
constexpr int kDataFolderInUse = 4;

class DataFolderLock {
  public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Takes the lock on `folder` (which must exist) without waiting. False,
    /// with `error` set, when another game holds it or the folder cannot be
    /// opened.
    bool Acquire(const std::string& folder, std::string& error);
    bool held() const { return m_Fd >= 0; }
    /// Whether the failed Acquire found another game holding the lock.
    bool heldByOther() const { return m_HeldByOther; }

  private:
    int m_Fd = -1;
    std::string m_Key;  ///< the folder, as this process's table of held locks knows it
    bool m_HeldByOther = false;
};

}  // namespace app
