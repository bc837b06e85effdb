#!/usr/bin/env bash
# Builds the screenshot program (CMake preset "dev", in build) and takes pictures of the window's
# screens on the offscreen platform against a scripted loopback server.
# Usage: scripts/screenshots.sh [OUTPUT_DIR [SET...]] | --list | --publish UPDATES_DIR
#        scripts/screenshots.sh --sizes [OUTPUT_DIR [SET...]]
# Every set when none is named; the pictures go to OUTPUT_DIR (default build/screenshots), named
# <set>-<number>-<scene>.png. They are not kept in git.
# --sizes takes every picture three times, each in a folder of OUTPUT_DIR named after its size: at
# 360 × 640 (a phone), 1280 × 800 (a laptop) and 1280 × 800 drawn at twice the pixels (2560 × 1600,
# a high-density screen at 200 %).
# --publish takes the four pictures the desktop metainfo names and copies them into
# UPDATES_DIR/screenshots/ (the folder published next to update.json) under the metainfo's names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)" --target torvane_screenshots
program="$root/build/tests/torvane_screenshots"
if [ "${1:-}" = "--list" ]; then
    exec "$program" --list
fi
if [ "${1:-}" = "--publish" ]; then
    target=${2:?"--publish needs the update folder"}/screenshots
    shots=$(mktemp -d)
    trap 'rm -rf "$shots"' EXIT
    "$program" "$shots" account whaleoi-monitor grid funding
    mkdir -p "$target"
    # metainfo name, then the scene it shows
    while read -r name scene; do
        found=$(find "$shots" -name "$scene" | head -n 1)
        if [ -z "$found" ]; then
            echo "No picture of the scene $scene" >&2
            exit 1
        fi
        cp "$found" "$target/$name.png"
    done <<'LIST'
login account-*-login.png
whaleoi-monitor whaleoi-monitor-*-gainers.png
grid-list grid-*-list-cards.png
funding-rates funding-*-rate-desc.png
LIST
    echo "Metainfo screenshots in $target"
    exit 0
fi
if [ "${1:-}" = "--sizes" ]; then
    shift
    out=${1:-$root/build/screenshots}
    shift || true
    status=0
    "$program" --size 360x640 "$out/360x640" "$@" || status=1
    "$program" --size 1280x800 "$out/1280x800" "$@" || status=1
    "$program" --size 1280x800 --scale 2 "$out/2560x1600" "$@" || status=1
    echo "Screenshots in $out/360x640, $out/1280x800 and $out/2560x1600"
    exit $status
fi
out=${1:-$root/build/screenshots}
shift || true
"$program" "$out" "$@"
echo "Screenshots in $out"
