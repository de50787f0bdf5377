#!/usr/bin/env bash
# Installs what the web build needs and builds the libraries the game links for
# WebAssembly, once. Everything comes from Debian: emscripten, Chromium and
# rsvg-convert as packages, SDL2, SDL2_ttf, SDL2_image, freetype, libogg and
# libvorbis as source packages built static into a cache outside the build tree
# (emscripten's ports download at build time, which cannot work here).
#
#   scripts/setup-web.sh             install and build what is missing
#   scripts/setup-web.sh --prefix    the same, then print the libraries' prefix
#
# The cache key holds the Debian versions, emscripten's and the recipe's, so a
# new version or a changed recipe builds afresh and the old folder stays untouched.
set -euo pipefail
cd "$(dirname "$0")/.."

WEB_PACKAGES=(emscripten chromium librsvg2-bin dpkg-dev)
SOURCES=(libsdl2 freetype libsdl2-ttf libsdl2-image libogg libvorbis)

say() { echo "setup-web: $*" >&2; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt-get source needs a deb-src entry: the same mirror as the binary one.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    say "adding a deb-src entry for the Debian mirror"
    $SUDO tee /etc/apt/sources.list.d/whisker-beat-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
# Package lists from before the entry know no sources.
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
EXTRA_PACKAGES="${WEB_PACKAGES[*]}" bash scripts/setup-deps.sh >&2

# Debian's emscripten and node 20: the optimiser finds acorn through NODE_PATH,
# and the emitted .js runs only without node's experimental fetch.
export NODE_PATH=/usr/share/nodejs
EM_VERSION=$(emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$EM_VERSION" ] || { say "emcc does not run"; exit 1; }

versions=""
for s in "${SOURCES[@]}"; do
    v=$(apt-cache showsrc "$s" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1)
    [ -n "$v" ] || { say "no source package '$s' (is the deb-src entry there?)"; exit 1; }
    versions+="$s $v"$'\n'
done
# The header-only JSON library is taken from the host's package as it is.
versions+="nlohmann-json3-dev $(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"$'\n'
# Bump when the build options below change.
RECIPE=1
key=$( (printf '%s' "$versions"; echo "emscripten $EM_VERSION recipe $RECIPE") | sha256sum | cut -c1-12)
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/whisker-beat/web-deps"
PREFIX="$CACHE_ROOT/$key"

if [ ! -f "$PREFIX/VERSIONS" ]; then
    say "building the libraries for WebAssembly into $PREFIX (once; a few minutes)"
    WORK="$CACHE_ROOT/work-$key"
    rm -rf "$WORK" "$PREFIX"
    mkdir -p "$WORK" "$PREFIX"
    # emcmake's default emulator exits 9 on node 20, which silently breaks
    # CMake's type-size checks.
    cat >"$PREFIX/node-emulator" <<'EOF'
#!/bin/sh
exec node --no-experimental-fetch "$@"
EOF
    chmod +x "$PREFIX/node-emulator"
    (cd "$WORK" && for s in "${SOURCES[@]}"; do apt-get source -qq "$s" >/dev/null 2>&1 || apt-get source "$s"; done)
    JOBS=$(nproc 2>/dev/null || echo 2)
    srcdir() { find "$WORK" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }
    build() {
        local name=$1 dir
        shift
        dir=$(srcdir "$name")
        [ -n "$dir" ] || { say "no source folder for $name"; exit 1; }
        say "  $name ($(basename "$dir"))"
        emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
            -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_CROSSCOMPILING_EMULATOR="$PREFIX/node-emulator" \
            -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/configure.log" 2>&1 \
            || { tail -30 "$dir/configure.log" >&2; exit 1; }
        cmake --build "$dir/build-web" -j "$JOBS" >"$dir/build.log" 2>&1 \
            && cmake --install "$dir/build-web" >>"$dir/build.log" 2>&1 \
            || { tail -30 "$dir/build.log" >&2; exit 1; }
    }
    build libsdl2 -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_THREADS=OFF
    build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
    build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
    build libogg
    build libvorbis
    # Its CMake package finds the headers relative to itself.
    mkdir -p "$PREFIX/share/cmake"
    cp -r /usr/include/nlohmann "$PREFIX/include/"
    cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
    { printf '%s' "$versions"; echo "emscripten $EM_VERSION"; } >"$PREFIX/VERSIONS"
    rm -rf "$WORK"
    say "done"
fi

if [ "${1:-}" = "--prefix" ]; then
    echo "$PREFIX"
fi
