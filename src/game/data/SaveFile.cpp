/*
 * Reads, replaces, copies and sets aside the save file on disk. Writing is left to Tools, which
 * also names the temporary files, so the cleanup of leftovers builds its pattern from that same
 * function. Read reports failure through its kind, a write through false, and a copy or move
 * through an empty path.
 */
#include "data/SaveFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Tools.h"

namespace DemoLogic::SaveFile {
namespace {

namespace fs = std::filesystem;

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Tries the base name first, then base-2, base-3 and so on, because the timestamp only tells whole
// seconds apart.
std::string FreeName(const std::string& base) {
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

ReadResult Read(const std::string& path) {
    ReadResult r;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A missing file can set `ec` too. That one code is let through and leaves the kind at
    // Missing; other errors become Unreadable, so a save that cannot be reached is not taken for a
    // new player.
    if (ec || !fs::exists(status)) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            r.kind = ReadResult::Kind::Unreadable;
            r.error = ec.message();
        }
        return r;
    }
    // The status follows symbolic links, so a link to a regular file passes while a folder is
    // refused before it is opened.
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
    return Tools::TempPathFor(path);
}

bool WriteAtomic(const std::string& path, const std::string& content, std::string* error) {
    return Tools::WriteFileAtomic(path, content, error);
}

int RemoveStaleTemps(const std::string& path) {
    const fs::path prefix(TempPathFor(path));
    const std::string start = prefix.filename().string();
    std::error_code ec;
    int removed = 0;
    // If the folder cannot be opened, the loop has no entries and the result is 0. A start of 12
    // characters matches only names of 18.
    for (const auto& entry : fs::directory_iterator(prefix.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // Exactly the six characters mkstemp adds, so nothing else is touched.
        if (name.size() == start.size() + 6 && name.compare(0, start.size(), start) == 0 &&
            entry.is_regular_file(ec) && fs::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

std::string KeepCopy(const std::string& path, const std::string& tag, const std::string& content,
                     std::string* error) {
    const std::string copy = FreeName(path + "." + tag + "-" + Timestamp());
    return WriteAtomic(copy, content, error) ? copy : std::string();
}

std::string MoveAside(const std::string& path, std::string* error) {
    std::string aside = FreeName(path + ".broken-" + Timestamp());
    std::error_code ec;
    // The new name only adds to the end of `path`, so the file stays in its folder and the content
    // need not be copied.
    fs::rename(path, aside, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return {};
    }
    return aside;
}

}  // namespace DemoLogic::SaveFile
