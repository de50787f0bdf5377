#pragma once
// Where the native SDK stand-in gets the content it serves: a folder on the
// desktop, the page's server on the web. A request names a file by its path
// inside the content folder (song_list.json, charts/<id>.json, audio/<id>.ogg).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine::native {

struct DesktopSdkSettings;

struct ContentReply {
    bool ok = false;
    /// The text of the file, or for a file request the local path to read it from.
    std::string data;
    /// Why a request failed, when more can be said than that the file is not there.
    std::string why;
};

class ContentSource {
  public:
    enum class Kind {
        Text,  ///< the file's text, as the answer carries it
        File,  ///< a local path the game opens itself (song audio)
    };
    struct Request {
        std::string relative;
        Kind kind = Kind::Text;
        std::uintmax_t maxBytes = 0;
        /// Wall-clock seconds before a source that waits on others gives up.
        double timeoutSeconds = 0;
        /// A retry: a copy kept from an earlier answer is not reused.
        bool fresh = false;
    };
    using Done = std::function<void(ContentReply)>;

    virtual ~ContentSource() = default;
    /// Calls `done` exactly once: before returning, or from the main thread
    /// between frames. Never after the source is destroyed.
    virtual void Get(const Request& request, Done done) = 0;
};

/// Files of `dir`, answered at once; nothing outside it is ever served.
std::unique_ptr<ContentSource> MakeFolderContentSource(std::string dir);

/// The source this build serves `settings.contentDir` from: the folder
/// natively, the page's server in a browser.
std::unique_ptr<ContentSource> MakeContentSource(const DesktopSdkSettings& settings);

}  // namespace engine::native
