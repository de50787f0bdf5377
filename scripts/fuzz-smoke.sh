#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each briefly on a copy of
# its seed corpus. Exits non-zero when a target crashes or fails to build.
#
#   scripts/fuzz-smoke.sh [seconds per target, default 20] [build dir, default build/fuzz]
#
# Environment: JOBS (ninja jobs, default 2), MAX_LEN (largest input in bytes,
# default 1 MB: every parser's cost grows with its input, and libFuzzer's own
# default of 4 KB never reaches the sizes where that shows).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET="${1:-20}"
BUILD="${2:-$ROOT/build/fuzz}"
JOBS="${JOBS:-2}"
MAX_LEN="${MAX_LEN:-1048576}"

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz-smoke: clang not found, fuzz targets skipped"
    exit 0
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCATGAME_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Every fuzz_<name>.cpp is a target of the same name.
targets=()
for src in "$ROOT"/fuzz/fuzz_*.cpp; do
    [ -e "$src" ] || continue
    targets+=("$(basename "$src" .cpp)")
done
if [ "${#targets[@]}" -eq 0 ]; then
    echo "fuzz-smoke: no fuzz targets in $ROOT/fuzz"
    exit 0
fi
ninja -j"$JOBS" -C "$BUILD" "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/catgame-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
    exe="$(find "$BUILD" -type f -name "$target" -perm -u+x | head -n 1)"
    if [ -z "$exe" ]; then
        echo "fuzz-smoke: $target was not built"
        failed+=("$target")
        continue
    fi
    # The corpus is copied so that a run never adds files to the checkout.
    corpus="$work/$target/corpus"
    artifacts="$work/$target/artifacts/"
    mkdir -p "$corpus" "$artifacts"
    seeds="$ROOT/tests/fuzz-corpus/${target#fuzz_}"
    if [ -d "$seeds" ]; then
        cp -R "$seeds"/. "$corpus"/
    fi
    echo "fuzz-smoke: $target for ${SECONDS_PER_TARGET}s"
    if "$exe" "$corpus" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$MAX_LEN" -artifact_prefix="$artifacts" -print_final_stats=1 >"$work/$target/log" 2>&1; then
        grep -E "^stat::number_of_executed_units" "$work/$target/log" || true
    else
        echo "fuzz-smoke: $target FAILED; last lines of its log:"
        tail -n 40 "$work/$target/log"
        for crash in "$artifacts"*; do
            [ -e "$crash" ] || continue
            mkdir -p "$BUILD/crashes/$target"
            cp "$crash" "$BUILD/crashes/$target/"
            echo "fuzz-smoke: input kept at $BUILD/crashes/$target/$(basename "$crash")"
        done
        failed+=("$target")
    fi
done

if [ "${#failed[@]}" -ne 0 ]; then
    echo "fuzz-smoke: failed: ${failed[*]}"
    exit 1
fi
echo "fuzz-smoke: ${#targets[@]} targets ran without a crash"
