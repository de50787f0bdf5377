#pragma once
// Reading a file whole into memory with a bound on its size: outside input (a
// content file, a script) can be of any size, or without end (/dev/zero), and
// reading it unbounded ends the process.

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct BoundedRead {
    enum class Status {
        Ok,
        Unreadable,  ///< missing, or it could not be opened or read
        Directory,
        TooLarge,  ///< past the bound (also one that grew past it, or has no end)
    };
    Status status = Status::Unreadable;
    std::string text;  ///< the whole file when Ok
};

/// Reads `path` (any kind of file but a directory) when it holds at most
/// `maxBytes`; never holds more than that in memory. Allocates.
BoundedRead ReadFileBounded(const std::filesystem::path& path, std::uintmax_t maxBytes);

/// "256 MB", "1000 bytes": a bound as the messages give it.
std::string ShownBytes(std::uintmax_t bytes);

}  // namespace engine
