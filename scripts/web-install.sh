#!/usr/bin/env bash
# Makes the page installable: the manifest, its icons from the game's art,
# and the service worker named after a hash of this build's files.
#   web-install.sh <page dir> <page sources dir> <icon svg>
set -euo pipefail
page=$1 src=$2 svg=$3
cp "$src/manifest.webmanifest" "$page/"
# The art is 5:6; centred on a square page so the icon is not stretched.
for size in 192 512; do
    w=$((size * 5 / 6))
    rsvg-convert -w "$w" -h "$size" --page-width "$size" --page-height "$size" \
        --left $(((size - w) / 2)) --top 0 -o "$page/icon-$size.png" "$svg"
done
hash=$(cat "$page/index.html" "$page/index.js" "$page/index.wasm" "$page/index.data" \
       "$page/manifest.webmanifest" "$src/sw.js" | sha256sum | cut -c1-16)
sed "s/@BUILD_HASH@/$hash/" "$src/sw.js" > "$page/sw.js"
