#!/usr/bin/env bash
# Packs the build in BUILD_DIR as whisker-beat_<version>_<arch>.deb, checks its
# menu entry and metadata, unpacks it into a scratch root (or, under CI,
# installs it on the machine) and plays the installed game's headless demo from
# another folder:
#
#   scripts/package-check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: scripts/package-check.sh BUILD_DIR}")

(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/whisker-beat_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package-check: $deb was not made" >&2; exit 1; }
echo "package-check: $(basename "$deb"), depends: $(dpkg-deb -f "$deb" Depends)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -n "${CI:-}" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
    root=/
else
    dpkg-deb -x "$deb" "$scratch/root"
    root=$scratch/root
fi

desktop=$root/usr/share/applications/org.whiskerbeat.WhiskerBeat.desktop
metainfo=$root/usr/share/metainfo/org.whiskerbeat.WhiskerBeat.metainfo.xml
for f in "$desktop" "$metainfo" "$root/usr/share/icons/hicolor/48x48/apps/whisker-beat.png" \
    "$root/usr/games/whisker-beat"; do
    [ -e "$f" ] || { echo "package-check: the package lacks ${f#"$root"}" >&2; exit 1; }
done
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo" >/dev/null
# The menu entry starts what the package installed.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/games/$exec_line" ] || { echo "package-check: Exec=$exec_line is not in /usr/games" >&2; exit 1; }

mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere"
data=$root/usr/share/games/whisker-beat
"$root/usr/games/whisker-beat" --headless --autoplay --demo --script "$data/scripts/demo.json" \
    --data-dir "$scratch/save" | tee "$scratch/demo.log"
grep -q "song over: .* completed" "$scratch/demo.log"
[ -f "$scratch/save/VantleGame.json" ]
echo "package-check: the installed game played its demo"
