#!/usr/bin/env bash
# Builds the game and plays it: a window where there is a display, a headless
# demo where there is none. Options after it go to catgame (see --help).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS" --target catgame
exec build/release/src/app/catgame "$@"
