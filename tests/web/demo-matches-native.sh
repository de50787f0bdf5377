#!/usr/bin/env bash
# The web build under node plays the demo script to the same end as the native
# build: same score, stars and coins.
#   demo-matches-native.sh <web catgame.js> <native catgame> <demo script> <scratch dir>
set -euo pipefail
web_js=$1 native=$2 script=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"

play() {
    local out=$1
    shift
    "$@" --headless --autoplay --demo --script "$script" --data-dir "$out.data" >"$out.log" 2>&1 \
        || { echo "$out: exit $?"; cat "$out.log"; exit 1; }
    grep -E '^catgame demo: (song over|results):' "$out.log" >"$out.result" || true
}
play "$scratch/native" "$native"
play "$scratch/web" node --no-experimental-fetch "$web_js"

if [ ! -s "$scratch/native.result" ]; then
    echo "the native demo reported no result:"
    cat "$scratch/native.log"
    exit 1
fi
if ! diff -u "$scratch/native.result" "$scratch/web.result"; then
    echo "the web build's demo ended differently (above: native, then web)"
    exit 1
fi
cat "$scratch/web.result"
