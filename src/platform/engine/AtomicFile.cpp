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
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

#ifdef CATGAME_POSIX_FILES
bool WriteAll(int fd, const std::string& content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/// Writes `content` to a new temporary file beside `path` and renames it over
/// `path`; the temporary file never outlives a failure.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& why) {
    std::string tmp = AtomicTempPathFor(path) + "XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText("cannot create", tmp);
        return false;
    }
    ::fchmod(fd, 0644);
    const char* failed = !WriteAll(fd, content) ? "cannot write"
                         : ::fsync(fd) != 0     ? "cannot flush"
                                                : nullptr;
    if (failed)
        why = ErrnoText(failed, tmp);
    if (::close(fd) != 0 && !failed) {
        failed = "cannot close";
        why = ErrnoText(failed, tmp);
    }
    if (!failed && ::rename(tmp.c_str(), path.c_str()) != 0) {
        failed = "cannot rename over";
        why = ErrnoText(failed, path);
    }
    if (failed) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(fs::path(path).parent_path());
    return true;
}
#else
bool ReplaceFile(const std::string& path, const std::string& content, std::string& why) {
    std::random_device random;
    const std::string tmp = AtomicTempPathFor(path) + std::to_string(random() % 1000000);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            why = ErrnoText("cannot write", tmp);
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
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
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec)
            return at.string();
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            return at.string();
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return path;
}

std::string AtomicTempPathFor(const std::string& path) {
    return FollowLinks(path) + ".tmp-";
}

bool WriteFileAtomic(const std::string& path, const std::string& content, std::string* error) {
    const std::string target = FollowLinks(path);
    std::string why;
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec)
            why = "cannot create folder " + folder.string() + ": " + ec.message();
    }
    if (why.empty() && ReplaceFile(target, content, why))
        return true;
    if (error)
        *error = std::move(why);
    return false;
}

}  // namespace engine
