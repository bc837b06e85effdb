#!/usr/bin/env bash
# Installs what is missing, builds (CMake preset "dev"), starts the sandbox server on loopback and
# then the Torvane window on its built-in default server (the sandbox). Closing the window stops
# the sandbox.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

cmake --preset dev
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)"
build="$root/build"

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

"$build/src/app/torvane"
