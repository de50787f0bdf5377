#!/usr/bin/env bash
# Builds the game and plays it: a window where there is a display, a headless
# demo where there is none. Options after it go to catgame (see --help).
#   ./run.sh --web [--port N] [--host ADDR]   builds the web build and serves it
#                                             (127.0.0.1:8080 unless asked otherwise)
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--web" ]; then
    shift
    serve=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --port|--host)
                [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
                serve+=("$1" "$2")
                shift 2 ;;
            *) echo "run.sh --web: unknown option $1 (--port N, --host ADDR)" >&2; exit 2 ;;
        esac
    done
    bash scripts/build-web.sh build/web build/release
    exec node scripts/web-serve.mjs build/web/page "${serve[@]+"${serve[@]}"}"
fi
bash scripts/setup-deps.sh
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The demo content is what the desktop SDK serves by default; the game needs it.
cmake --build build/release -j "$JOBS" --target catgame democontent_files

args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    has_headless=0
    for a in "${args[@]+"${args[@]}"}"; do
        case "$a" in
            --headless) has_headless=1 ;;
        esac
    done
    if [ "$has_headless" = 0 ]; then
        echo "run.sh: no display here, so this is a headless demo: one autoplayed song from the first-play guide to the results"
        # A fresh data folder in the build tree each time: the demo starts as a
        # new player and never touches a player's save.
        rm -rf build/demo-data
        args=(--headless --autoplay --demo --script tools/scripts/demo.json
              --data-dir build/demo-data "${args[@]+"${args[@]}"}")
    fi
fi
# Without a GPU (no render node, as under Xvfb) the software renderer and an
# unaccelerated framebuffer keep memory low; GL through llvmpipe costs ~80 MB more.
if [ ! -e /dev/dri/renderD128 ]; then
    export SDL_FRAMEBUFFER_ACCELERATION=0
fi
exec build/release/src/app/catgame "${args[@]+"${args[@]}"}"
