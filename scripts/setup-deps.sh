#!/usr/bin/env bash
# Installs the Debian packages the build, tests, benchmarks, fuzzers and the
# desktop build need. Idempotent, and silent when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  librsvg2-dev libcairo2-dev
  libvorbis-dev libogg-dev
  fonts-dejavu-core fonts-nanum
  xvfb xauth
  locales
  appstream desktop-file-utils
)
# Callers add theirs (the web build's setup).
read -r -a extra <<<"${EXTRA_PACKAGES:-}"
PACKAGES+=("${extra[@]+"${extra[@]}"}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

# Another apt (an unattended upgrade, a second setup) may hold the package
# lock: wait for it, up to 10 minutes, rather than fail.
LOCK_WAIT=600
waited=0
while pgrep -x 'apt|apt-get|aptitude|dpkg|unattended-upgr' >/dev/null 2>&1; do
  if [ "$waited" -eq 0 ]; then
    echo "setup-deps: another apt or dpkg is running; waiting for it (up to $((LOCK_WAIT / 60)) minutes)"
  fi
  if [ "$waited" -ge "$LOCK_WAIT" ]; then
    echo "setup-deps: still busy after $((LOCK_WAIT / 60)) minutes; trying anyway" >&2
    break
  fi
  sleep 5
  waited=$((waited + 5))
done
APT=(apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT")
$SUDO "${APT[@]}" update -qq
$SUDO "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
