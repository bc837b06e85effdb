# Sourced by the start-up and idle benchmarks: starts the sandbox of $sandbox_bin on a free
# loopback port with a state folder of its own, and stops it and removes the folder on exit.
# bench_sandbox_start NAME sets work (the run's folder), password and server (the address).

bench_sandbox_start() {
    work=$(mktemp -d -t "torvane-$1.XXXXXX")
    sandbox=
    trap bench_sandbox_cleanup EXIT
    # A password for this run only, never printed.
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    "$sandbox_bin" --listen 127.0.0.1:0 --state "$work/state" --demo-password "$password" \
        --funding-coins 1210 >"$work/sandbox.out" 2>"$work/sandbox.log" &
    sandbox=$!
    server=
    for _ in $(seq 1 100); do
        server=$(sed -n 's/^torvane-sandbox listening on //p' "$work/sandbox.out")
        [ -n "$server" ] && break
        sleep 0.1
    done
    if [ -z "$server" ]; then
        echo "the sandbox did not start:" >&2
        cat "$work/sandbox.log" >&2
        exit 1
    fi
}

bench_sandbox_cleanup() {
    if [ -n "$sandbox" ]; then
        kill "$sandbox" 2>/dev/null || true
        wait "$sandbox" 2>/dev/null || true
    fi
    rm -rf "$work"
}
