#pragma once
// Built-in resources: files under the resource roots of `Application`, loaded
// by path at once and kept for the life of the process.
//
// A path has no extension and no root ("UI/UiMainPanel", "Audio/1001"); each
// type lists the extensions it reads. Loaders are registered per type, so a
// module adds its own types without touching this one. A path that is empty,
// absolute or climbs with ".." is refused with a log line.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

/// What a loader is handed: the path asked for and the file found for it.
struct ResourceFile {
    std::string path;  ///< as asked, e.g. "SpineRes/3001/3001_SkeletonData"
    std::string file;  ///< on disk
    /// Last part of `path` ("3001_SkeletonData"): the name loaded objects take.
    std::string Name() const;
    /// The whole file; empty (with a log line) when it cannot be read.
    std::string ReadText() const;
};

/// A text file among the resources (JSON data, the store list).
struct TextAsset {
    std::string name;
    std::string text;
};

class Resources {
  public:
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const ResourceFile&)>;

    /// Loads (once; later calls share the object) the T at `path`. Null, with
    /// one log line naming the path and what was looked for, on any failure.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, true));
    }
    /// As Load, but a missing or refused path is not logged: `why` says what
    /// was wrong (faults inside the file are still logged by its loader).
    template <class T>
    static std::shared_ptr<T> TryLoad(const std::string& path, std::string& why) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, true, &why));
    }
    /// Loads a fresh T, bypassing and not filling the cache (the address store uses this).
    template <class T>
    static std::shared_ptr<T> LoadUncached(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, false));
    }

    /// Makes `Load<T>` read files with these extensions (".json"; tried in
    /// order) through `loader`. `typeName` names the type in log lines. A
    /// loader that returns null must have logged why (naming the file).
    /// Registering a type again replaces its loader.
    template <class T>
    static void RegisterLoader(std::string typeName, std::vector<std::string> extensions,
                               Loader<T> loader) {
        RegisterErased(typeid(T), std::move(typeName), std::move(extensions),
                       [loader = std::move(loader)](
                           const ResourceFile& f) -> std::shared_ptr<void> { return loader(f); });
    }
    template <class T>
    static bool HasLoader() {
        return HasLoaderErased(typeid(T));
    }
    /// The name a type was registered under ("?" when it was not).
    static std::string TypeName(std::type_index type);

    /// Empty when `path` may be looked up; else why not.
    static std::string CheckPath(const std::string& path);
    /// The file for `path` with one of `extensions` (or `path` itself when it
    /// already ends in one), inside a resource root; empty when there is none.
    static std::string Resolve(const std::string& path, const std::vector<std::string>& extensions);

    /// Forgets cached objects (those still held elsewhere stay alive).
    static void ClearCache();

    // Type-erased core of the templates above.
    using ErasedLoader = std::function<std::shared_ptr<void>(const ResourceFile&)>;
    static std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path,
                                            bool cached, std::string* why = nullptr);
    static void RegisterErased(std::type_index type, std::string typeName,
                               std::vector<std::string> extensions, ErasedLoader loader);
    static bool HasLoaderErased(std::type_index type);
};

/// Registers the loaders of the platform's own types (text, sprites, atlases,
/// templates, materials, skeleton data, audio clips). Idempotent; `Resources`
/// calls it before its first lookup.
void RegisterBuiltinResourceLoaders();

}  // namespace engine
