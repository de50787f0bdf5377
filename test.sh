#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then the same
# tests built with Clang, and with AddressSanitizer and UBSan; then the web
# build. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# One last line says how it ended, and at which step when it failed.
step="setup"
done_steps=()
started=$SECONDS
summary() {
    local rc=$?
    if [ "$rc" -eq 0 ]; then
        echo "test.sh: all passed (${done_steps[*]}) in $((SECONDS - started)) s"
    else
        echo "test.sh: FAILED during: $step (passed before it: ${done_steps[*]:-none})" >&2
    fi
}
trap summary EXIT
begin() {
    [ "$step" != "setup" ] && done_steps+=("$step")
    step=$1
    echo "== $1"
}

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCATGAME_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    (cd "$dir" && ctest --output-on-failure -j "$JOBS")
}

begin "plain build and tests"
run_suite build/ci

begin "Clang build and tests"
run_suite build/ci-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

begin "AddressSanitizer and UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/ci-sanitize -DCATGAME_SANITIZE=ON

begin "Debian package, installed and run from elsewhere"
bash scripts/package-check.sh build/ci

begin "web build: the demo under node as natively, and the page in Chromium"
JOBS="$JOBS" bash scripts/build-web.sh build/ci-web build/ci
(cd build/ci-web && ctest --output-on-failure -j "$JOBS")

if [ -x scripts/fuzz-smoke.sh ]; then
    begin "fuzz smoke runs"
    JOBS="$JOBS" bash scripts/fuzz-smoke.sh
fi
done_steps+=("$step")
