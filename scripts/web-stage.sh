#!/usr/bin/env bash
# Lays out the files the page's virtual file system starts with, at the paths
# the game reads them from natively: the built-in resources (the browser draws
# their SVGs), the generated sound effects, and the fonts. The demo content
# goes to content/, served beside the page rather than preloaded.
#   web-stage.sh <out dir> <resources dir> <generated dir> <font>...
set -euo pipefail
out=$1 resources=$2 generated=$3
shift 3
rm -rf "$out"
mkdir -p "$out/resources" "$out/generated" "$out/fonts"
cp -r "$resources/." "$out/resources/"
cp -r "$generated/resources" "$out/generated/"
cp -r "$generated/content" "$out/content"
for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$out/fonts/"
done
