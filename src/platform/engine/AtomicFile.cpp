/*
 * Replaces a file by filling a temporary one beside it and renaming that over the target.
 * StagedFileWrite splits the work: Stage resolves links, creates the folder and calls WriteTemp,
 * Commit calls Publish, and Abandon deletes what was staged. A non-empty m_Temp is the sole mark
 * that something is staged, so each path that renames or removes the file must clear it.
 * WriteFileAtomic runs both steps at once.
 */
#include "engine/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if (defined(__unix__) || defined(__APPLE__))
#define CATGAME_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fstream>
#include <random>
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(const char* what, const std::string& path) {
    // Reads errno as it stands, so call this before any cleanup that could overwrite it.
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

#ifdef CATGAME_POSIX_FILES
bool WriteAll(int fd, const std::string& content) {
    const char* p = content.data();
    size_t left = content.size();
    // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next turn offers the
    // remaining 5904. Empty content skips the loop and succeeds.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal came before any byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The rename itself only survives a power cut once the folder is flushed too.
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent, which means the working directory. Failures here are
    // ignored because the rename has already taken place.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/// Writes `content` to a new temporary file beside `path`, flushed to disk, and
/// names it in `tmp`; the temporary file never outlives a failure.
bool WriteTemp(const std::string& path, const std::string& content, std::string& tmp,
               std::string& why) {
    tmp = AtomicTempPathFor(path) + "XXXXXX";
    // Replaces the six X's inside tmp itself, so tmp holds the real name from here on. The file is
    // created with mode 0600, hence the fchmod below, and O_CLOEXEC keeps programs started
    // meanwhile from inheriting the descriptor.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText("cannot create", tmp);
        return false;
    }
    ::fchmod(fd, 0644);
    // The flush is tried only after a complete write; the first step to fail supplies the message.
    const char* failed = !WriteAll(fd, content) ? "cannot write"
                         : ::fsync(fd) != 0     ? "cannot flush"
                                                : nullptr;
    // The text is built before close and unlink, which may change errno.
    if (failed)
        why = ErrnoText(failed, tmp);
    // Closed on success and failure alike so the descriptor does not leak. Some file systems
    // report a write error only here, but an earlier error keeps its message.
    if (::close(fd) != 0 && !failed) {
        failed = "cannot close";
        why = ErrnoText(failed, tmp);
    }
    if (failed) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

/// Renames the temporary file over `path`; the temporary file never outlives a failure.
bool Publish(const std::string& tmp, const std::string& path, std::string& why) {
    // Both names lie in one folder, so the rename stays within a file system and swaps the file in
    // one step.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        why = ErrnoText("cannot rename over", path);
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(fs::path(path).parent_path());
    return true;
}
#else
bool WriteTemp(const std::string& path, const std::string& content, std::string& tmp,
               std::string& why) {
    std::random_device random;
    tmp = AtomicTempPathFor(path) + std::to_string(random() % 1000000);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    // Stream errors stick, so this one test covers the open, the write and the flush.
    if (!out) {
        why = ErrnoText("cannot write", tmp);
        out.close();
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool Publish(const std::string& tmp, const std::string& path, std::string& why) {
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        // Built before the removal, which reuses ec.
        why = "cannot rename over " + path + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}
#endif

}  // namespace

std::string FollowLinks(const std::string& path) {
    constexpr int kMaxLinks = 40;
    fs::path at(path);
    std::error_code ec;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        // symlink_status looks at the link itself, not its target. A missing path is no link and
        // is returned as it is, which is how a dangling link yields the place it points to.
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec)
            return at.string();
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            return at.string();
        // A relative target counts from the link's own folder: "a/b" pointing to "../c" gives
        // "a/../c".
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return path;
}

std::string AtomicTempPathFor(const std::string& path) {
    return FollowLinks(path) + ".tmp-";
}

bool StagedFileWrite::Stage(const std::string& path, const std::string& content,
                            std::string* error) {
    // One object holds one staged file at most; the earlier one is removed even if this Stage then
    // fails.
    Abandon();
    const std::string target = FollowLinks(path);
    std::string why;
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec)
            why = "cannot create folder " + folder.string() + ": " + ec.message();
    }
    std::string tmp;
    // The members are set only after success, so m_Temp never names a partly written file.
    if (why.empty() && WriteTemp(target, content, tmp, why)) {
        m_Target = target;
        m_Temp = std::move(tmp);
        return true;
    }
    if (error)
        *error = std::move(why);
    return false;
}

bool StagedFileWrite::Commit(std::string* error) {
    if (!Staged()) {
        if (error)
            *error = "nothing staged";
        return false;
    }
    std::string why;
    const bool ok = Publish(m_Temp, m_Target, why);
    // Cleared on failure too: Publish has renamed or removed the file, so the destructor must not
    // touch it, and another try needs a new Stage.
    m_Temp.clear();
    m_Target.clear();
    if (!ok && error)
        *error = std::move(why);
    return ok;
}

void StagedFileWrite::Abandon() {
    if (!Staged())
        return;
    std::error_code ec;
    fs::remove(m_Temp, ec);
    m_Temp.clear();
    m_Target.clear();
}

bool WriteFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    StagedFileWrite write;
    // A failed Stage skips Commit, which would replace the real error with "nothing staged".
    return write.Stage(path, content, error) && write.Commit(error);
}

}  // namespace engine
