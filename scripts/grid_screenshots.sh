#!/usr/bin/env bash
# Builds and runs the screenshot program of the grid screens on the offscreen platform; the
# pictures go to the folder given (default: a fresh temporary folder). They are not kept in git.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TORVANE_BUILD_DIR:-$root/build-grid-app}"
out="${1:-$(mktemp -d)}"
mkdir -p "$out"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target torvane_grid_screenshots -j 2
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$build/tests/torvane_grid_screenshots" "$out"
echo "screenshots in $out"
