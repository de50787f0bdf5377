#pragma once
// A JSON file the game wrote (the save, the content), read back by the scenario tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace scenario {

/// The file at `path` as JSON (a leading byte-order mark skipped), or a
/// discarded value while it is missing or does not parse.
inline nlohmann::json ReadJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        s.erase(0, 3);
    return nlohmann::json::parse(s, nullptr, false);
}

}  // namespace scenario
