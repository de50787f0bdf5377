#include "data/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace DemoLogic::SaveFile {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y%m%d-%H%M%S", &local);
    return buf;
}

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

}  // namespace

ReadResult Read(const std::string& path) {
    ReadResult r;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            r.kind = ReadResult::Kind::Unreadable;
            r.error = ec.message();
        }
        return r;
    }
    if (!fs::is_regular_file(status)) {
        r.kind = ReadResult::Kind::Unreadable;
        r.error = "not a regular file";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.kind = ReadResult::Kind::Unreadable;
        r.error = std::strerror(errno);
        return r;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        r.kind = ReadResult::Kind::Unreadable;
        r.error = "read error";
        return r;
    }
    r.text = std::move(buf).str();
    r.kind = r.text.empty() ? ReadResult::Kind::Empty : ReadResult::Kind::Text;
    return r;
}

std::string TempPathFor(const std::string& path) {
    return path + ".tmp";
}

bool WriteAtomic(const std::string& path, const std::string& content, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return fail("cannot create folder " + target.parent_path().string() + ": " +
                        ec.message());
    }

    const std::string tmp = TempPathFor(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(ErrnoText("cannot open", tmp));
    if (!WriteAll(fd, content)) {
        const std::string why = ErrnoText("cannot write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::fsync(fd) != 0) {
        const std::string why = ErrnoText("cannot flush", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::close(fd) != 0) {
        const std::string why = ErrnoText("cannot close", tmp);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string why = ErrnoText("cannot rename over", path);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    SyncFolder(target.parent_path());
    return true;
}

std::string MoveAside(const std::string& path, std::string* error) {
    const std::string base = path + ".broken-" + Timestamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return {};
    }
    return aside;
}

}  // namespace DemoLogic::SaveFile
