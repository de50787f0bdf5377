#!/usr/bin/env bash
# Walks the game to every screen and state of tools/scripts/screens/ and writes
# one PNG of each plus a contact sheet of them all:
#
#   scripts/screens.sh OUT_DIR
#
# tools/scripts/screens/<name>.json is a catgame --script that walks to one
# screen and state and ends there; its last frame becomes OUT_DIR/<name>.png.
# Each walk starts with a fresh data folder (the first-start key card already
# seen); <name>.save.json, when present, is copied in as the save file
# VantleGame.json (a returning player); <name>.args holds extra catgame
# options, one per line. OUT_DIR/contact-sheet.png shows every picture.
#
# Without a display every walk runs under its own xvfb-run (its own X server,
# so no walk takes the focus from another, which would pause a run), several
# at once; with a display they run one after the other on it. CATGAME_BUILD_DIR
# picks the build (default build/release, as run.sh builds it); SCREENS_JOBS how
# many walks run at once without a display (default 4); SCREENS_ONLY a pattern
# of walk names (e.g. 'main-*'); SCREENS_ARGS catgame options for every walk,
# split at spaces (e.g. '--fixed-step').
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || [ "${1:0:1}" = "-" ]; then
    echo "usage: scripts/screens.sh OUT_DIR" >&2
    exit 2
fi
out=$1

build=${CATGAME_BUILD_DIR:-build/release}
jobs=${SCREENS_JOBS:-4}
xvfb=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb=(xvfb-run -a -s "-screen 0 1280x1280x24")
else
    jobs=1
fi
bash scripts/setup-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
    --target catgame democontent_files catgame_artsheet >/dev/null

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
if [ ! -e /dev/dri/renderD128 ]; then
    export SDL_FRAMEBUFFER_ACCELERATION=0
fi

walk() {
    local script=$1 name
    name=$(basename "$script" .json)
    local data="$work/$name" dir
    dir=$(dirname "$script")
    mkdir -p "$data"
    echo 1 > "$data/desktop_keys_shown"
    if [ -f "$dir/$name.save.json" ]; then
        cp "$dir/$name.save.json" "$data/VantleGame.json"
    fi
    local extra=()
    read -r -a extra <<< "${SCREENS_ARGS:-}"
    if [ -f "$dir/$name.args" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            [ -n "$line" ] && extra+=("$line")
        done < "$dir/$name.args"
    fi
    rm -f "$out/$name.png"
    if "${xvfb[@]+"${xvfb[@]}"}" "$build/src/app/catgame" --seed 1 --data-dir "$data" --script "$script" \
        --screenshot "$out/$name.png" "${extra[@]+"${extra[@]}"}" >"$work/$name.log" 2>&1 &&
        [ -f "$out/$name.png" ]; then
        echo "screens: $name.png"
    else
        echo "screens: $name FAILED; its output:" >&2
        tail -n 20 "$work/$name.log" | sed "s/^/    /" >&2
        return 1
    fi
}

scripts=()
for f in tools/scripts/screens/*.json; do
    case "$f" in *.save.json) continue ;; esac
    name=$(basename "$f" .json)
    if [ -n "${SCREENS_ONLY:-}" ] && [[ "$name" != ${SCREENS_ONLY} ]]; then
        continue
    fi
    scripts+=("$f")
done
if [ ${#scripts[@]} -eq 0 ]; then
    echo "screens: no walks in tools/scripts/screens/" >&2
    exit 1
fi

failed=0
running=0
for f in "${scripts[@]}"; do
    walk "$f" &
    running=$((running + 1))
    # xvfb-run -a picks a free server number; started together, two may pick one.
    [ ${#xvfb[@]} -gt 0 ] && sleep 1
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

shots=()
for f in "${scripts[@]}"; do
    png="$out/$(basename "$f" .json).png"
    [ -f "$png" ] && shots+=("$png")
done
if [ ${#shots[@]} -gt 0 ]; then
    "$build/tools/artsheet/catgame_artsheet" --cell 270 --cell-height 540 --cols 6 \
        "$out/contact-sheet.png" "${shots[@]}" >/dev/null
    echo "screens: $out/contact-sheet.png (${#shots[@]} screens)"
fi
exit "$failed"
