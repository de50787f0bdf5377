/*
 * Finds, loads and caches resources by type and path. A request picks the loader registered for
 * its type, checks the path, searches the resource roots for a file with a fitting extension, and
 * then returns the cached object or runs the loader. Loaders, cache and the built-ins flag live in
 * one static state. Lookups of loaders register the built-in types first.
 */
#include "assets/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/Application.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The extensions are tried in the order listed; typeName serves messages and TypeName.
struct LoaderEntry {
    std::string typeName;
    std::vector<std::string> extensions;
    Resources::ErasedLoader load;
};

struct ResourceState {
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    // Keyed by type and resolved file, so "UI/icon" and "UI/icon.png" can share an entry while one
    // JSON file loaded as two types gets two. The cache holds strong references: an asset stays
    // alive until ClearCache even when nobody else uses it.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    bool builtinsRegistered = false;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

// The flag is set before registering, so a lookup made during registration can't start a second
// round.
void EnsureBuiltins() {
    auto& s = State();
    if (s.builtinsRegistered)
        return;
    s.builtinsRegistered = true;
    RegisterBuiltinResourceLoaders();
}

// The size test comes first because the subtraction would wrap around for a string shorter than
// the suffix.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string JoinExtensions(const std::string& path, const std::vector<std::string>& exts) {
    std::string out;
    for (const auto& e : exts)
        out += (out.empty() ? "" : ", ") + path + e;
    return out;
}

}  // namespace

// Taken from the path as asked, so an extension the caller wrote stays in the name: "UI/icon"
// gives "icon", "UI/icon.png" gives "icon.png".
std::string ResourceFile::Name() const {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Binary mode keeps line endings and bytes as they are on disk.
std::string ResourceFile::ReadText() const {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LogError("Resources: cannot read '" + file + "' (for '" + path + "')");
        return {};
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Judges the text of the path alone, without touching the disk, and returns the reason for a
// refusal or an empty string.
std::string Resources::CheckPath(const std::string& path) {
    if (path.empty())
        return "the path is empty";
    if (path.find('\0') != std::string::npos)
        return "the path holds a NUL character";
    // The colon test catches drive prefixes such as "C:".
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':'))
        return "absolute paths are not allowed (give a path inside the resources folder)";
    size_t start = 0;
    // Goes through the segments between slashes of either kind. Only a whole ".." segment is
    // refused: "UI/../x" fails, "UI/a..b" passes. The bound includes size() so that a path ending
    // in a slash still yields a valid, empty last segment.
    while (start <= path.size()) {
        const size_t end = path.find_first_of("/\\", start);
        const std::string part =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return "\"..\" may not climb out of the resources folder";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::string Resources::Resolve(const std::string& path,
                               const std::vector<std::string>& extensions) {
    if (!CheckPath(path).empty())
        return {};
    std::vector<std::string> candidates;
    candidates.reserve(extensions.size() + 1);
    for (const auto& e : extensions)
        candidates.push_back(path + e);
    // A path that already carries one of the loader's extensions is also tried as written, after
    // the extended forms: "a.png" is looked up as "a.png.svg" and "a.png.png" before "a.png".
    for (const auto& e : extensions)
        if (EndsWith(path, e))
            candidates.push_back(path);
    // Roots form the outer loop, so an earlier root wins over extension order: "icon.png" in the
    // first root beats "icon.svg" in the second.
    for (const auto& root : Application::ResourceRoots()) {
        for (const auto& c : candidates) {
            // With an error code, a path that can't be examined counts as not found instead of
            // throwing.
            std::error_code ec;
            const auto p = std::filesystem::path(root) / c;
            if (std::filesystem::is_regular_file(p, ec))
                return p.string();
        }
    }
    return {};
}

std::string Resources::TypeName(std::type_index type) {
    EnsureBuiltins();
    const auto it = State().loaders.find(type);
    return it == State().loaders.end() ? "?" : it->second.typeName;
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, const std::string& path,
                                            bool cached, std::string* why) {
    // A caller that passes `why` gets the message in place of a log line; lines the loader itself
    // logs still appear.
    auto report = [&](const std::string& line) {
        if (why)
            *why = line;
        else
            LogError(line);
    };
    EnsureBuiltins();
    auto& s = State();
    const auto it = s.loaders.find(type);
    if (it == s.loaders.end()) {
        report(std::string("Resources: no loader for type ") + type.name() + " (asked for '" +
               path + "'; register one with Resources::RegisterLoader)");
        return nullptr;
    }
    const LoaderEntry& entry = it->second;
    // Resolve makes the same check but returns just an empty string, so checking here keeps the
    // actual reason in the message.
    if (const std::string bad = CheckPath(path); !bad.empty()) {
        report("Resources: refused " + entry.typeName + " path '" + path + "': " + bad);
        return nullptr;
    }
    const std::string file = Resolve(path, entry.extensions);
    if (file.empty()) {
        report("Resources: no " + entry.typeName + " at '" + path + "' (looked for " +
               JoinExtensions(path, entry.extensions) + " in the resource folders)");
        return nullptr;
    }
    const auto key = std::make_pair(type, file);
    // An uncached load skips both the lookup and the store, so it runs the loader and leaves the
    // shared object alone.
    if (cached) {
        if (auto hit = s.cache.find(key); hit != s.cache.end())
            return hit->second;
    }
    std::shared_ptr<void> result;
    const ErasedLoader load = entry.load;  // a loader may register more types while it runs
    Guarded("loading " + entry.typeName + " '" + path + "'", [&] { result = load({path, file}); });
    if (!result) {
        if (why)
            *why = entry.typeName + " '" + path + "' is faulty (see the line before)";
        return nullptr;  // the loader has logged why
    }
    // Failures are not stored, so the next request tries the file again. The entry is looked up
    // afresh because the loader may have loaded other resources, or cleared the cache, meanwhile.
    if (cached)
        s.cache[key] = result;
    return result;
}

// Replaces any loader the type already had; objects it made earlier stay in the cache.
void Resources::RegisterErased(std::type_index type, std::string typeName,
                               std::vector<std::string> extensions, ErasedLoader loader) {
    State().loaders.insert_or_assign(
        type, LoaderEntry{std::move(typeName), std::move(extensions), std::move(loader)});
}

bool Resources::HasLoaderErased(std::type_index type) {
    EnsureBuiltins();
    return State().loaders.count(type) != 0;
}

// Drops the cache's references but not the loaders. Assets held elsewhere live on, and a later
// load of the same file makes a second, separate object.
void Resources::ClearCache() {
    State().cache.clear();
}

}  // namespace engine
