#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten and lays the page out in a folder:
# index.html, index.js, index.wasm and index.data (the assets and the font).
#   scripts/build-web.sh [build folder] [page folder]      (default build-web and dist)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
dist=${2:-dist}
jobs=${JOBS:-$(nproc)}
# emscripten's optimiser needs Debian's node modules (acorn) from -O1 up.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# emcmake's own test runner option names a node flag that node 20 rejects.
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" >/dev/null
cmake --build "$build" -j "$jobs"
mkdir -p "$dist"
cp "$build"/apps/tanglehop/index.{html,js,wasm,data} "$dist"/
echo "web: the page is in $dist/ (make serve shows it on http://127.0.0.1:${PORT:-8000}/)"
