#!/usr/bin/env bash
# Builds the web build into build/web (or $1): installs and builds what it
# needs first (scripts/setup-web.sh), and a native build's generated content
# (demo songs, sound effects), which the content generators make on the host.
#   scripts/build-web.sh [web-build-dir [native-build-dir]]
set -euo pipefail
cd "$(dirname "$0")/.."
WEB_DIR=${1:-build/web}
HOST_DIR=${2:-build/release}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

bash scripts/setup-deps.sh
PREFIX=$(bash scripts/setup-web.sh --prefix)
export NODE_PATH=/usr/share/nodejs

if [ ! -f "$HOST_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$HOST_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$HOST_DIR" -j "$JOBS" --target democontent_files catgame_sfx catgame
HOST_GENERATED=$(cd "$HOST_DIR" && pwd)/generated

emcmake cmake -S . -B "$WEB_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCATGAME_WERROR=ON \
    -DCATGAME_WEB_DEPS="$PREFIX" -DCATGAME_HOST_GENERATED_DIR="$HOST_GENERATED" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PREFIX/node-emulator" >/dev/null
cmake --build "$WEB_DIR" -j "$JOBS"
bash scripts/setup-browser-tests.sh
