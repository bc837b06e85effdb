#!/usr/bin/env bash
# Builds the screenshot program (CMake preset "dev", in build) and takes pictures of the window's
# screens on the offscreen platform against a scripted loopback server.
# Usage: scripts/screenshots.sh [OUTPUT_DIR [SET...]] | --list
# Every set when none is named; the pictures go to OUTPUT_DIR (default build/screenshots), named
# <set>-<number>-<scene>.png. They are not kept in git.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)" --target torvane_screenshots
program="$root/build/tests/torvane_screenshots"
if [ "${1:-}" = "--list" ]; then
    exec "$program" --list
fi
out=${1:-$root/build/screenshots}
shift || true
"$program" "$out" "$@"
echo "Screenshots in $out"
