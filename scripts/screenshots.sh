#!/usr/bin/env bash
# Takes the window's screenshots under Xvfb against a scripted loopback server.
# Usage: scripts/screenshots.sh [build dir] [output dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-app}
out=${2:-$build/screenshots}
mkdir -p "$out"
ninja -C "$build" torvane_screenshots
export ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/torvane_screenshots" "$out"
echo "Screenshots in $out"
