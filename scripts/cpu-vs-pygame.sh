#!/usr/bin/env bash
# What a song in catgame's window costs next to a simple 2D arcade game in
# pygame (tools/pygame-arcade.py), side by side: both at 540x1080 in one Xvfb
# server, software rendering, the dummy sound driver. After a warm-up (start-up,
# the loading screen, the song's first seconds) it reads each process's CPU
# time (utime + stime in /proc/PID/stat) at the start and the end of the same
# wall-clock window, and prints each one's share of a core and frame rate.
#
#   scripts/cpu-vs-pygame.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR defaults to build/release (configured and built here, Release, when
# it has no catgame yet); SECONDS, the window measured, to 20. python3-pygame is
# installed through scripts/setup-deps.sh when missing.
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
WINDOW=${2:-20}
WARMUP=5

if ! /usr/bin/python3 -c 'import pygame' >/dev/null 2>&1; then
  echo "cpu-vs-pygame: installing python3-pygame (Debian's package) for the yardstick game"
  EXTRA_PACKAGES=python3-pygame bash scripts/setup-deps.sh
fi
bash scripts/setup-deps.sh
if [ ! -x "$BUILD/src/app/catgame" ] || [ ! -d "$BUILD/generated/content" ]; then
  echo "cpu-vs-pygame: building catgame in $BUILD (Release)"
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target catgame democontent_files -j"$(nproc)" >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A returning player, keys card seen: the script goes straight to a song.
mkdir -p "$WORK/data"
cp tools/scripts/screens/main-returning.save.json "$WORK/data/VantleGame.json"
echo 1 >"$WORK/data/desktop_keys_shown"

export SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0 SDL_RENDER_DRIVER=software
export CATGAME="$BUILD/src/app/catgame" WORK WINDOW WARMUP
xvfb-run -a -s "-screen 0 1200x1200x24" /usr/bin/python3 - <<'EOF'
import json, os, signal, subprocess, sys, time

work, window, warmup = os.environ["WORK"], float(os.environ["WINDOW"]), float(os.environ["WARMUP"])
tick = os.sysconf("SC_CLK_TCK")

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime

trace = os.path.join(work, "trace.jsonl")
game = subprocess.Popen(
    [os.environ["CATGAME"], "--autoplay", "--seed", "5", "--show-fps", "--trace", trace,
     "--script", "tools/scripts/song.json", "--data-dir", os.path.join(work, "data")],
    stdout=subprocess.DEVNULL)
arcade = subprocess.Popen(
    ["/usr/bin/python3", "tools/pygame-arcade.py", "--seconds", str(warmup + window + 2)],
    stdout=subprocess.PIPE, text=True)
launched = time.monotonic()

time.sleep(warmup)
t0, game0, arcade0 = time.monotonic(), cpu_seconds(game.pid), cpu_seconds(arcade.pid)
time.sleep(window)
t1, game1, arcade1 = time.monotonic(), cpu_seconds(game.pid), cpu_seconds(arcade.pid)
game.send_signal(signal.SIGTERM)
game.wait(timeout=30)
out, _ = arcade.communicate(timeout=60)
wall = t1 - t0
begin, end = t0 - launched, t1 - launched

# Frame rates over the same window: the arcade's once-a-second frame counts,
# and the game's frame-rate reports (once a second of its clock) in a song.
counts = [tuple(map(float, l.split()[1:3])) for l in out.splitlines()
          if l.startswith("pygame-arcade: ") and len(l.split()) == 3]
inside = [(t, f) for t, f in counts if begin <= t <= end]
arcade_fps = (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0]) if len(inside) > 1 else 0
reports, playing = [], False
with open(trace) as f:
    for line in f:
        rec = json.loads(line)
        if rec.get("kind") == "panel" and rec.get("panel") == "PlayingPanel":
            playing = rec.get("op") == "open"
        if playing and rec.get("name") == "OnShowFps" and begin <= rec["time"] <= end:
            reports.append(float(rec["args"][0].split("\n")[0].split()[1]))
game_fps = sum(reports) / len(reports) if reports else 0
if not reports or not inside:
    sys.exit("cpu-vs-pygame: the song or the arcade did not run through the window measured")

print(f"cpu-vs-pygame: {wall:.1f} s of wall time, from {begin:.1f} s after the start")
print(f"  catgame, a song:  {100 * (game1 - game0) / wall:5.1f} % of a core, {game_fps:5.1f} fps")
print(f"  pygame arcade:    {100 * (arcade1 - arcade0) / wall:5.1f} % of a core, {arcade_fps:5.1f} fps")
EOF
