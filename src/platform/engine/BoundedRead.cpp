/*
 * Reads a file in 64 KiB chunks and gives up as soon as it would pass the bound. A regular file
 * that is too large is turned away by its size before it is opened, while the running count
 * catches devices, pipes and files that grow during the read.
 */
#include "engine/BoundedRead.h"

#include <fstream>
#include <system_error>

namespace engine {

BoundedRead ReadFileBounded(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    namespace fs = std::filesystem;
    BoundedRead result;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        result.status = BoundedRead::Status::Directory;
        return result;
    }
    // A regular file's size is known before reading; a device or a pipe shows
    // its size only as it is read.
    const bool regular = fs::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? fs::file_size(path, ec) : 0;
    if (regular && !ec && size > maxBytes) {
        result.status = BoundedRead::Status::TooLarge;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    // The status is still its default, Unreadable.
    if (!in)
        return result;
    if (regular && !ec)
        result.text.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    // The last, short chunk makes read fail, yet gcount still tells its length: 70000 bytes arrive
    // as 65536 and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        // Tested before appending, so the text never exceeds the bound; a file of exactly maxBytes
        // passes.
        if (result.text.size() + got > maxBytes) {
            result.text = std::string();
            result.status = BoundedRead::Status::TooLarge;
            return result;
        }
        result.text.append(chunk, got);
    }
    // Reaching the end does not set bad(); only a real read error does, and then the partial text
    // is dropped.
    if (in.bad()) {
        result.text = std::string();
        return result;
    }
    result.status = BoundedRead::Status::Ok;
    return result;
}

std::string ShownBytes(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMB = 1u << 20;
    // Only whole multiples are shortened: 1572864 stays "1572864 bytes".
    return bytes >= kMB && bytes % kMB == 0 ? std::to_string(bytes / kMB) + " MB"
                                            : std::to_string(bytes) + " bytes";
}

}  // namespace engine
