#!/usr/bin/env bash
# Installs what is missing, builds (CMake preset "dev"), starts the sandbox server on loopback and
# then the Torvane window on its built-in default server (the sandbox). Closing the window stops
# the sandbox. The last lines printed, after all build output, say where and how to sign in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

cmake --preset dev
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)"
build="$root/build"

state="${XDG_STATE_HOME:-$HOME/.local/state}/torvane-sandbox"
user=demo
# The sandbox's start-up lines name the demo password: they go to a private file (mktemp makes
# it owner-only) that is removed when this script ends. The request log holds no secret and
# stays for reading.
out=$(mktemp -t torvane-sandbox.XXXXXX.out)
log=$(mktemp -t torvane-sandbox.XXXXXX.log)
"$build/src/sandbox/torvane-sandbox" --listen 127.0.0.1:8640 --state "$state" --demo-user "$user" \
    >"$out" 2>"$log" &
sandbox=$!
trap 'kill "$sandbox" 2>/dev/null || true; wait "$sandbox" 2>/dev/null || true; rm -f "$out"' EXIT

address=
for _ in $(seq 1 100); do
    address=$(sed -n 's/^torvane-sandbox listening on //p' "$out")
    if [ -n "$address" ]; then break; fi
    if ! kill -0 "$sandbox" 2>/dev/null; then
        echo "The sandbox server did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$address" ]; then
    echo "The sandbox server did not report its address within 10 seconds:" >&2
    cat "$log" >&2
    exit 1
fi
# Made on the sandbox's first start with this state folder and kept there, owner-only.
password=$(head -n 1 "$state/demo-password")

sign_in() {
    echo
    echo "Sign in to the sandbox:"
    echo "  address:  $address"
    echo "  user:     $user"
    echo "  password: $password"
}

client="$build/src/app/torvane"
echo
echo "Sandbox request log: $log"
if [ -x "$client" ]; then
    # The window's own messages go to a file, so the sign-in details stay the last lines here.
    client_log=$(mktemp -t torvane-window.XXXXXX.log)
    echo "Window messages: $client_log"
    echo "Closing the window stops the sandbox."
    sign_in
    "$client" >"$client_log" 2>&1
else
    echo "The sandbox runs until you press Ctrl+C."
    sign_in
    wait "$sandbox"
fi
