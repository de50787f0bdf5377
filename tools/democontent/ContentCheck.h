#pragma once
// Validates a content folder the way the game and its players will meet it.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Chart.h"

namespace democontent {

/// Problems of one chart, empty when it is fine: order, ids, kinds, lanes,
/// stars, and whether each cat can reach every note. `audioSeconds` is the
/// song's length.
std::vector<std::string> CheckChart(const std::vector<ChartNote>& notes, double audioSeconds);

/// Checks song_list.json, remote_config.json and every song's chart and audio
/// under `dir`; writes one line per problem to `report`. True when there are
/// none. Reads the audio headers only.
bool CheckContent(const std::filesystem::path& dir, std::ostream& report);

}  // namespace democontent
