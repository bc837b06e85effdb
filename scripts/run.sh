#!/usr/bin/env bash
# Installs what is missing, builds, starts the sandbox server on loopback and then the Torvane
# window on its built-in default server (the sandbox). Closing the window stops the sandbox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

build="$root/build"
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_BUILD_TESTS=OFF \
    -DTORVANE_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target torvane-sandbox $( [ -f "$root/src/app/CMakeLists.txt" ] && echo torvane )

state="${XDG_STATE_HOME:-$HOME/.local/state}/torvane-sandbox"
log=$(mktemp -t torvane-sandbox.XXXXXX.log)
"$build/src/sandbox/torvane-sandbox" --listen 127.0.0.1:8640 --state "$state" >"$log" 2>"$log.err" &
sandbox=$!
trap 'kill "$sandbox" 2>/dev/null || true; wait "$sandbox" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    if grep -q 'listening on' "$log" 2>/dev/null; then break; fi
    if ! kill -0 "$sandbox" 2>/dev/null; then
        echo "The sandbox server did not start:" >&2
        cat "$log.err" >&2
        exit 1
    fi
    sleep 0.1
done
cat "$log"
echo "(sandbox log: $log.err)"

client="$build/src/app/torvane"
if [ -x "$client" ]; then
    "$client"
else
    echo "The sandbox runs until you press Ctrl+C."
    wait "$sandbox"
fi
