#pragma once
// The save file on disk: reading it, writing it without ever leaving a half
// written file behind, and moving an unusable one out of the way.

#include <string>

namespace DemoLogic::SaveFile {

/// The three bytes every save starts with.
inline constexpr const char* kBom = "\xEF\xBB\xBF";

/// What reading the file found.
struct ReadResult {
    enum class Kind {
        Missing,     ///< no file: a new player
        Empty,       ///< a file of zero length: a write that never finished, so broken
        Unreadable,  ///< there is a file but it cannot be read
        Text,        ///< `text` holds the content, byte-order mark included if present
    };
    Kind kind = Kind::Missing;
    std::string text;
    std::string error;  ///< why it was unreadable
};

ReadResult Read(const std::string& path);

/// Replaces the file at `path` with `content` (bytes as given) atomically: the
/// bytes go to a temporary file in the same folder, are flushed to disk, and
/// the temporary file is then renamed over `path`. Creates the folder if
/// needed. On failure the previous file is untouched, `error` says why, and
/// the result is false.
bool WriteAtomic(const std::string& path, const std::string& content, std::string* error);

/// The start of the names of the temporary files WriteAtomic uses for `path`.
std::string TempPathFor(const std::string& path);

/// Removes temporary files of `path` left by a game that died while writing.
/// Only safe while this game holds the data folder. Returns how many went.
int RemoveStaleTemps(const std::string& path);

/// Writes `content` to "<path>.<tag>-<yyyyMMdd-HHmmss>" (with a counter if that
/// name is taken) and returns the new path; empty on failure.
std::string KeepCopy(const std::string& path, const std::string& tag, const std::string& content,
                     std::string* error);

/// Renames the file at `path` to "<path>.broken-<yyyyMMdd-HHmmss>" (with a
/// counter if that name is taken) and returns the new path; empty on failure.
std::string MoveAside(const std::string& path, std::string* error);

}  // namespace DemoLogic::SaveFile
