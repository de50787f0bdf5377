#include "render/SortingLayers.h"

#include <algorithm>
#include <set>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {

std::vector<std::string> DefaultNames() {
    return {"Default"};
}

// Grows with every change of any world's table, so caches keyed on it never
// mistake a new world's table for an old one.
std::uint64_t g_Version = 1;

/// The world's layers, kept by the scene (the engine sets them from its config).
struct LayerTable {
    std::vector<std::string> names = DefaultNames();
    std::set<std::string> reportedUnknown;
    LayerTable() { ++g_Version; }
};

LayerTable& Table() {
    return Scene::Current().State<LayerTable>();
}

}  // namespace

const std::vector<std::string>& SortingLayers::Names() {
    return Table().names;
}

void SortingLayers::SetNames(std::vector<std::string> names) {
    // Guarantees that the fallback in IndexOf finds an entry.
    if (std::find(names.begin(), names.end(), "Default") == names.end())
        names.insert(names.begin(), "Default");
    Table().names = std::move(names);
    Table().reportedUnknown.clear();
    ++g_Version;
}

int SortingLayers::IndexOf(const std::string& name) {
    auto& t = Table();
    const auto it = std::find(t.names.begin(), t.names.end(), name);
    if (it != t.names.end())
        return static_cast<int>(it - t.names.begin());
    // insert reports true only for a name not yet in the set, which limits the warning to once per
    // name until the table changes.
    if (t.reportedUnknown.insert(name).second)
        LogWarning("SortingLayers: unknown sorting layer '" + name +
                   "', drawn as \"Default\" (add it with SortingLayers::SetNames)");
    const auto def = std::find(t.names.begin(), t.names.end(), "Default");
    return static_cast<int>(def - t.names.begin());
}

bool SortingLayers::Contains(const std::string& name) {
    const auto& n = Table().names;
    return std::find(n.begin(), n.end(), name) != n.end();
}

void SortingLayers::Reset() {
    Table() = LayerTable{};
    // The version goes on rising instead of restarting, so indices cached before the reset do not
    // look current.
    ++g_Version;
}

std::uint64_t SortingLayers::Version() {
    return g_Version;
}

}  // namespace engine
