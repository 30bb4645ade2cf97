#!/usr/bin/env bash
# Builds the programs in WebAssembly with Debian's emscripten:
#   build-web/site/   the page and its eight programs: the whole site, to
#                     serve from any static host or open from disk
#   build-web/bin/    the same programs for node (headless, as natively)
# The 8x16 font is made by a tool that runs here, so a small native build
# (build-web/host/) makes that tool first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build-web}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

cmake -S "$top" -B "$out/host" -DCMAKE_BUILD_TYPE=Release -DSYMULACJE_TESTS=OFF >/dev/null
cmake --build "$out/host" --target symulacje_font_generator -j"$jobs" >/dev/null
# emcc's optimizer needs acorn, which Debian's node does not find by itself.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DSYMULACJE_FONT_GENERATOR="$out/host/console/devices/picture/symulacje_font_generator" >/dev/null
cmake --build "$out" -j"$jobs"
echo "site: $out/site/index.html; programs for node: $out/bin/"
