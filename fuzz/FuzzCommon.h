#pragma once
// Shared set-up of the data fuzz targets: quiet logs and fresh managers.

#include <cstdlib>

#include "data/MusicListDataMgr.h"
#include "data/PlayerDataMgr.h"
#include "data/StoreDataMgr.h"
#include "engine/Log.h"
#include "gameplay/GameDataMgr.h"

namespace fuzzing {

inline void Quiet() {
    engine::SetLogToStderr(false);
    engine::SetConsoleToStdout(false);
}

inline void ResetManagers() {
    DemoLogic::PlayerDataMgr::ResetForTests();
    DemoLogic::MusicListDataMgr::ResetForTests();
    DemoLogic::StoreDataMgr::ResetForTests();
    DemoLogic::GameDataMgr::ResetForTests();
}

/// A broken invariant is a finding: stop like a crash would.
inline void Check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace fuzzing
