#pragma once
// Files that must never be left half written: the save, the settings files
// beside it, the window's place. The new bytes go to a temporary file in the
// folder of the file they replace, are flushed, and are then renamed over it.

#include <string>

namespace engine {

/// Replaces the file at `path` with `content` (bytes as given) atomically:
/// the bytes go to a new file named AtomicTempPathFor(path) + six unique
/// characters, are flushed to disk, and that file is renamed over `path` (the
/// folder is created if needed and flushed after). Two writers never share a
/// temporary file, so neither can truncate the other's. A `path` that is a
/// symbolic link is written through: the file it points at is replaced,
/// beside itself, and the link stays. On failure the previous file is
/// untouched, `error` says why, and the result is false.
bool WriteFileAtomic(const std::string& path, const std::string& content, std::string* error);

/// WriteFileAtomic in two steps, for a caller that spreads its two flushes to
/// disk over two frames. Stage writes and flushes the temporary file; Commit
/// renames it over the path and flushes the folder. Until Commit the previous
/// file stands; a write abandoned, staged again or destroyed uncommitted
/// removes its temporary file.
class StagedFileWrite {
  public:
    StagedFileWrite() = default;
    StagedFileWrite(const StagedFileWrite&) = delete;
    StagedFileWrite& operator=(const StagedFileWrite&) = delete;
    ~StagedFileWrite() { Abandon(); }

    bool Stage(const std::string& path, const std::string& content, std::string* error);
    /// False, with `error`, when nothing is staged or the rename failed.
    bool Commit(std::string* error);
    void Abandon();
    bool Staged() const { return !m_Temp.empty(); }

  private:
    std::string m_Target;
    std::string m_Temp;
};

/// The start of the names of the temporary files WriteFileAtomic writes for
/// `path`, beside the file a link at `path` points at.
std::string AtomicTempPathFor(const std::string& path);

/// The file that `path` names once every symbolic link along the chain at its
/// end is followed (a link to a link to a file gives the file; a dangling
/// link gives where it points). `path` itself when it is no link, or when the
/// chain loops or runs past 40 links.
std::string FollowLinks(const std::string& path);

}  // namespace engine
