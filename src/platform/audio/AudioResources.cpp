/*
 * Finds sound resources by path and loads them at once, in deadline-bound steps, or at the next
 * pump. Effects decoded ahead are kept in the current scene's state, where Load looks first for
 * requests that are not streamed. Deferred loads wait in one process-wide queue that PumpAll
 * empties through the same Load, so they find preloaded clips too.
 */
#include "audio/AudioResources.h"

#include <unordered_map>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {

struct PendingLoad {
    std::string path;
    Action<std::shared_ptr<AudioClip>> done;
    bool streamed = false;
};

std::vector<PendingLoad>& Pending() {
    static std::vector<PendingLoad> pending;
    return pending;
}

// Both maps are keyed by resource path, not by file. A path sits in `decoding` while PreloadSome
// works on it and moves to `clips` once whole.
struct Preloaded {
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
    std::unordered_map<std::string, std::unique_ptr<AudioClipDecoding>> decoding;
};

Preloaded& PreloadedClips() {
    return Scene::Current().State<Preloaded>();
}

}  // namespace

std::string AudioResources::Resolve(const std::string& path) {
    // FindResourceFile would follow an absolute path out of the roots.
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return {};
    return Application::FindResourceFile(path + ".ogg");
}

namespace {

std::string ResolveOrLog(const std::string& path) {
    std::string file = AudioResources::Resolve(path);
    if (file.empty())
        LogError("AudioResources: no sound resource '" + path + "' (looked for " + path +
                 ".ogg in the resource folders)");
    return file;
}

}  // namespace

std::shared_ptr<AudioClip> AudioResources::Load(const std::string& path, bool streamed) {
    // Streamed requests skip the preloaded clips, which are decoded whole. A hit returns the
    // shared clip itself, so renaming it shows for all its holders.
    if (!streamed)
        if (const auto it = PreloadedClips().clips.find(path); it != PreloadedClips().clips.end())
            return it->second;
    const std::string file = ResolveOrLog(path);
    if (file.empty())
        return nullptr;
    auto clip = streamed ? AudioClip::LoadStreamed(file) : AudioClip::LoadDecoded(file);
    // "Audio/1001" becomes "1001". Without a slash the search gives npos, and adding 1 wraps to 0,
    // so the whole path is the name.
    if (clip)
        clip->SetName(path.substr(path.find_last_of('/') + 1));
    return clip;
}

bool AudioResources::Preload(const std::string& path) {
    auto& clips = PreloadedClips().clips;
    if (clips.count(path))
        return true;
    auto clip = Load(path, false);
    if (!clip)
        return false;
    clips.emplace(path, std::move(clip));
    return true;
}

// True means there is nothing left to do, not that the clip is available. A failure is not
// remembered, so another call with that path tries again from the start.
bool AudioResources::PreloadSome(const std::string& path,
                                 std::chrono::steady_clock::time_point deadline) {
    Preloaded& preloaded = PreloadedClips();
    if (preloaded.clips.count(path))
        return true;
    auto it = preloaded.decoding.find(path);
    if (it == preloaded.decoding.end()) {
        const std::string file = ResolveOrLog(path);
        if (file.empty())
            return true;
        auto decoding = AudioClipDecoding::Open(file);
        if (!decoding)
            return true;
        it = preloaded.decoding.emplace(path, std::move(decoding)).first;
    }
    if (!it->second->Step(deadline))
        return false;
    // A null result still falls through to the erase, so a failed decoding does not linger and get
    // stepped again.
    if (auto clip = it->second->Take()) {
        clip->SetName(path.substr(path.find_last_of('/') + 1));
        preloaded.clips.emplace(path, std::move(clip));
    }
    preloaded.decoding.erase(it);
    return true;
}

void AudioResources::LoadAsync(const std::string& path, Action<std::shared_ptr<AudioClip>> done,
                               bool streamed) {
    Pending().push_back({path, std::move(done), streamed});
}

void AudioResources::PumpAll() {
    std::vector<PendingLoad> batch;
    // Taking the queue out first lets a completion handler call LoadAsync: the new request waits
    // for the next pump instead of growing the list being walked. DropPending called from a
    // handler likewise leaves this batch alone.
    batch.swap(Pending());
    for (auto& load : batch) {
        auto clip = Load(load.path, load.streamed);
        if (load.done) {
            Guarded("AudioResources completion of '" + load.path + "'", [&] { load.done(clip); });
        }
    }
}

int AudioResources::PendingCount() {
    return static_cast<int>(Pending().size());
}

// The handlers of dropped loads are not called, not even with null.
void AudioResources::DropPending() {
    Pending().clear();
}

}  // namespace engine
