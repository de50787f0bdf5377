// On the page the content folder is on the server beside it: each file is
// fetched when the game asks for it (WebContent.js), so the first download
// holds no songs. Song audio is kept in the page's file system, where the
// audio code opens it as it opens any file. Under node the content is a
// folder, as natively.
#include <emscripten.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <set>

#include "engine/BoundedRead.h"
#include "native/ContentSource.h"
#include "native/DesktopSdk.h"

extern "C" {
// WebContent.js
void catgame_content_fetch(int id, const char* url, double maxBytes, double timeoutMs);
void catgame_content_abort(int id);
}

namespace engine::native {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCacheDir = "/content-cache";
/// Song files kept for a replay; older ones are dropped, the page's memory is small.
constexpr std::size_t kKeptFiles = 3;

/// How a fetch ended, as WebContent.js reports it.
enum class Outcome { Ok = 0, Status = 1, NetworkError = 2, TimedOut = 3, TooLarge = 4 };

class WebContentSource;

struct Fetch {
    WebContentSource* owner;
    ContentSource::Request request;
    ContentSource::Done done;
    std::string url;
    std::string body;
    bool noRoom = false;  ///< the body did not fit in memory
};

/// Fetches in flight by id; touched only on the main thread.
std::map<int, Fetch>& Fetches() {
    static std::map<int, Fetch> fetches;
    return fetches;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

class WebContentSource final : public ContentSource {
  public:
    explicit WebContentSource(std::string base) : m_Base(std::move(base)) {
        if (!m_Base.empty() && m_Base.back() != '/')
            m_Base += '/';
    }
    ~WebContentSource() override {
        for (int id : m_Ids) {
            catgame_content_abort(id);
            Fetches().erase(id);
        }
    }

    void Get(const Request& request, Done done) override {
        if (request.kind == Kind::File && !request.fresh) {
            const std::string kept = KeptPath(request.relative);
            std::error_code ec;
            if (fs::is_regular_file(kept, ec)) {
                Keep(kept);
                done(ContentReply{true, kept, {}});
                return;
            }
        }
        const int id = m_NextId++;
        const std::string url = m_Base + request.relative;
        Fetches().emplace(id, Fetch{this, request, std::move(done), url, {}, false});
        m_Ids.insert(id);
        catgame_content_fetch(id, url.c_str(), static_cast<double>(request.maxBytes),
                              request.timeoutSeconds * 1000);
    }

    void Finished(int id, Outcome outcome, double code) {
        auto it = Fetches().find(id);
        if (it == Fetches().end())
            return;
        Fetch fetch = std::move(it->second);
        Fetches().erase(it);
        m_Ids.erase(id);
        fetch.done(Reply(fetch, outcome, code));
    }

  private:
    static std::string KeptPath(const std::string& relative) {
        return std::string(kCacheDir) + "/" + relative;
    }

    ContentReply Reply(Fetch& fetch, Outcome outcome, double code) {
        ContentReply reply;
        if (fetch.noRoom) {
            reply.why = fetch.url + ": no memory to hold it";
            return reply;
        }
        switch (outcome) {
            case Outcome::Ok:
                break;
            case Outcome::Status:
                reply.why = fetch.url + ": the server answered HTTP " +
                            std::to_string(static_cast<int>(code));
                return reply;
            case Outcome::NetworkError:
                reply.why = fetch.url + ": network error";
                return reply;
            case Outcome::TimedOut:
                reply.why =
                    fetch.url + ": no answer within " + Seconds(fetch.request.timeoutSeconds);
                return reply;
            case Outcome::TooLarge:
                reply.why = fs::path(fetch.request.relative).filename().string() +
                            " is larger than the " + ShownBytes(fetch.request.maxBytes) +
                            " it may have";
                return reply;
        }
        if (fetch.request.kind == Kind::Text) {
            reply.ok = true;
            reply.data = std::move(fetch.body);
            return reply;
        }
        // Written beside and moved in place: a song still playing from the old
        // copy reads on from its open file.
        const std::string path = KeptPath(fetch.request.relative);
        const std::string part = path + ".part";
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(fetch.body.data(), static_cast<std::streamsize>(fetch.body.size()));
        out.close();
        if (out)
            fs::rename(part, path, ec);
        if (!out || ec) {
            fs::remove(part, ec);
            reply.why = "cannot keep " + fetch.url + " in " + path;
            return reply;
        }
        Keep(path);
        reply.ok = true;
        reply.data = path;
        return reply;
    }

    /// The newest kept files; a song still playing from a dropped one reads on
    /// (its file stays open).
    void Keep(const std::string& path) {
        std::erase(m_Kept, path);
        m_Kept.push_back(path);
        while (m_Kept.size() > kKeptFiles) {
            std::error_code ec;
            fs::remove(m_Kept.front(), ec);
            m_Kept.pop_front();
        }
    }

    std::string m_Base;
    std::set<int> m_Ids;
    std::deque<std::string> m_Kept;
    static inline int m_NextId = 1;
};

// clang-format off
bool InBrowser() {
    return EM_ASM_INT({ return typeof window !== 'undefined' && typeof fetch === 'function' ? 1 : 0; }) != 0;
}
// clang-format on

}  // namespace

std::unique_ptr<ContentSource> MakeContentSource(const DesktopSdkSettings& settings) {
    if (!InBrowser())
        return MakeFolderContentSource(settings.contentDir);
    return std::make_unique<WebContentSource>(settings.contentDir);
}

}  // namespace engine::native

extern "C" {

/// Room for a fetched body of `size` bytes, which WebContent.js fills.
EMSCRIPTEN_KEEPALIVE char* catgame_content_buffer(int id, double size) {
    auto it = engine::native::Fetches().find(id);
    if (it == engine::native::Fetches().end())
        return nullptr;
    try {
        it->second.body.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        it->second.noRoom = true;
        return nullptr;
    }
    return it->second.body.data();
}

EMSCRIPTEN_KEEPALIVE void catgame_content_done(int id, int outcome, double code) {
    auto it = engine::native::Fetches().find(id);
    if (it != engine::native::Fetches().end())
        it->second.owner->Finished(id, static_cast<engine::native::Outcome>(outcome), code);
}
}
