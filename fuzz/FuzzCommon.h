#pragma once
// Shared set-up of the data fuzz targets: quiet logs; an input that needs fresh
// managers makes a world of its own (engine::World) for its run.

#include <cstdlib>

#include "data/MusicListDataMgr.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"

namespace fuzzing {

inline void Quiet() {
    engine::SetLogToStderr(false);
    engine::SetConsoleToStdout(false);
}

/// A broken invariant is a finding: stop like a crash would.
inline void Check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace fuzzing
