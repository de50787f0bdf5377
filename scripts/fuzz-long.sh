#!/usr/bin/env bash
# Long fuzzing: builds every libFuzzer target with clang (as fuzz-smoke.sh does)
# and runs all of them at once, each for MINUTES, at the lowest CPU priority so
# that builds on the same machine keep their speed. Prints one line per target:
# executions, corpus size, and whether it found anything.
#
#   scripts/fuzz-long.sh MINUTES [build dir, default build/fuzz] [output dir]
#
# The corpus of each target starts from tests/fuzz-corpus/<name> and grows in
# the output dir (default build/fuzz-long), which also keeps logs and any crash.
# Environment: JOBS (ninja jobs, default 2), MAX_LEN (largest input in bytes,
# default 1 MB: every parser's cost grows with its input, and libFuzzer's own
# default of 4 KB never reaches the sizes where that shows).
# Exits non-zero when a target failed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MINUTES="${1:?usage: scripts/fuzz-long.sh MINUTES [build dir] [output dir]}"
BUILD="${2:-$ROOT/build/fuzz}"
OUT="${3:-$ROOT/build/fuzz-long}"
JOBS="${JOBS:-2}"
MAX_LEN="${MAX_LEN:-1048576}"

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz-long: clang not found" >&2
    exit 1
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCATGAME_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=()
for src in "$ROOT"/fuzz/fuzz_*.cpp; do
    [ -e "$src" ] && targets+=("$(basename "$src" .cpp)")
done
nice -n 19 ninja -j"$JOBS" -C "$BUILD" "${targets[@]}"

seconds=$((MINUTES * 60))
pids=()
for target in "${targets[@]}"; do
    dir="$OUT/$target"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    seeds="$ROOT/tests/fuzz-corpus/${target#fuzz_}"
    [ -d "$seeds" ] && cp -Rn "$seeds"/. "$dir/corpus"/
    exe="$(find "$BUILD" -type f -name "$target" -perm -u+x | head -n 1)"
    echo "fuzz-long: $target for $MINUTES min, log in $dir/log"
    nice -n 19 "$exe" "$dir/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$MAX_LEN" -artifact_prefix="$dir/artifacts/" -print_final_stats=1 >"$dir/log" 2>&1 &
    pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    dir="$OUT/$target"
    if wait "${pids[$i]}"; then result="clean"; else result="FAILED"; failed+=("$target"); fi
    execs="$(grep -E '^stat::number_of_executed_units' "$dir/log" | awk '{print $2}' || true)"
    corpus="$(find "$dir/corpus" -type f | wc -l)"
    findings="$(find "$dir/artifacts" -type f | wc -l)"
    echo "fuzz-long: $target: ${execs:-?} executions in $MINUTES min, corpus $corpus files, $findings findings: $result"
done
if [ "${#failed[@]}" -ne 0 ]; then
    echo "fuzz-long: failed: ${failed[*]} (inputs in $OUT/<target>/artifacts)"
    exit 1
fi
echo "fuzz-long: ${#targets[@]} targets ran $MINUTES min each without a finding"
