#pragma once
// The sorting-layer table: names in drawing order, first drawn first.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SortingLayers {
  public:
    /// The table in use. By default only "Default"; the app gives its own
    /// (EngineConfig::sortingLayers) when it makes the engine.
    static const std::vector<std::string>& Names();
    /// Replaces the table; "Default" is put first when it is missing.
    static void SetNames(std::vector<std::string> names);
    /// Position of `name` in the table. An unknown name draws as "Default"
    /// and is logged once.
    static int IndexOf(const std::string& name);
    static bool Contains(const std::string& name);
    static void Reset();
    /// Grows whenever the table changes, so callers may keep looked-up indices.
    static std::uint64_t Version();
};

}  // namespace engine
