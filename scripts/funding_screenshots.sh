#!/usr/bin/env bash
# Takes the screenshots of the funding rates tab and the funding history screen under Xvfb, with
# the sandbox server behind a scripted loopback server.
# Usage: scripts/funding_screenshots.sh [build dir] [output dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-funding}
out=${2:-$build/screenshots-funding}
mkdir -p "$out"
ninja -C "$build" -j2 torvane_funding_screenshots torvane-sandbox
export ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/torvane_funding_screenshots" "$out"
echo "Screenshots in $out"
