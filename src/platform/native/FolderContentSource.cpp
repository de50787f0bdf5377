/*
 * Serves content requests from a folder on disk and calls `done` before Get returns. A text
 * request is resolved, checked to lie inside the folder and read up to its size limit. A file
 * request gets the same check but returns only the path, with no limit applied. A request that
 * fails has `ok` false.
 */
#include <filesystem>
#include <optional>

#include "engine/BoundedRead.h"
#include "native/ContentSource.h"

namespace engine::native {

namespace fs = std::filesystem;

namespace {

/// The file's text, or nullopt; `refusal` says why when the file is there but
/// larger than `maxBytes`.
std::optional<std::string> ReadTextFile(const fs::path& path, std::uintmax_t maxBytes,
                                        std::string& refusal) {
    std::error_code ec;
    // With an error code, a failed lookup gives false instead of throwing; a directory is turned
    // away here too.
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    BoundedRead read = ReadFileBounded(path, maxBytes);
    if (read.status == BoundedRead::Status::TooLarge)
        refusal = path.filename().string() + " is larger than the " + ShownBytes(maxBytes) +
                  " it may have";
    // For failures other than size `refusal` stays empty, so they look like a missing file to the
    // caller.
    if (read.status != BoundedRead::Status::Ok)
        return std::nullopt;
    return std::move(read.text);
}

class FolderContentSource final : public ContentSource {
  public:
    explicit FolderContentSource(std::string dir) : m_Dir(std::move(dir)) {}

    void Get(const Request& request, Done done) override {
        ContentReply reply;
        if (request.kind == Kind::File) {
            reply.data = Path(request.relative);
            // Path returns empty text for a file that is absent or outside the folder.
            reply.ok = !reply.data.empty();
        } else if (auto text = Text(request.relative, request.maxBytes, reply.why)) {
            reply.data = std::move(*text);
            reply.ok = true;
        }
        done(std::move(reply));
    }

  private:
    std::optional<std::string> Text(const std::string& relative, std::uintmax_t maxBytes,
                                    std::string& refusal) const {
        if (m_Dir.empty())
            return std::nullopt;
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(m_Dir, ec);
        if (ec)
            return std::nullopt;
        // Resolves ".." and symbolic links before the check below, and accepts a path that does
        // not exist yet.
        const fs::path file = fs::weakly_canonical(root / relative, ec);
        if (ec)
            return std::nullopt;
        // Compared by path element: with root /data/c, "../c2/x" resolves to /data/c2/x, which is
        // "../c2/x" from the root and is refused, though the two share a text prefix. An empty
        // result means no relative path exists.
        const auto rel = file.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            return std::nullopt;
        return ReadTextFile(file, maxBytes, refusal);
    }
    std::string Path(const std::string& relative) const {
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(m_Dir, ec);
        const fs::path file = fs::weakly_canonical(root / relative, ec);
        if (ec || !fs::is_regular_file(file, ec))
            return {};
        const auto rel = file.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            return {};
        return file.string();
    }

    std::string m_Dir;
};

}  // namespace

std::unique_ptr<ContentSource> MakeFolderContentSource(std::string dir) {
    return std::make_unique<FolderContentSource>(std::move(dir));
}

}  // namespace engine::native
