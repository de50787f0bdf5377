#pragma once
// The demo songs: names, categories, tempos and the seeds that compose them.

#include <vector>

#include "Score.h"

namespace democontent {

/// In song-list order; the first two are free from the start.
const std::vector<SongInfo>& DemoSongs();

}  // namespace democontent
