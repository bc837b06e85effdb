#!/usr/bin/env bash
# The start-up and memory figures of the window next to a bare Qt window, measured in one run:
# start to the first painted frame of the login screen (no session), start to the first painted
# frame of the main tabs (a kept session against the sandbox), and the peak resident memory once
# every tab has loaded (2,000+ funding rates, four keys, 100 grid strategies, 30 Whale OI gainers,
# the me screen). Next to each time, the processor time the program used until then, which a busy
# machine disturbs far less than the time itself. scripts/bench.sh runs it under Xvfb after building the probes in build-bench.
#   startup_bench.sh BUILD_DIR [RUNS] [COMPARE_DIR]
# COMPARE_DIR holds torvane_startup_probe and torvane_bare_window of another build (say, the
# commit before a change); its figures are measured interleaved with BUILD_DIR's.
set -euo pipefail
export LC_ALL=C
build=$1
runs=${2:-10}
compare=${3:-}
sandbox_bin="$build/src/sandbox/torvane-sandbox"
seed_bin="$build/bench/startup/torvane_bench_seed"

# shellcheck source=lib/bench_sandbox.sh
source "$(dirname "$0")/lib/bench_sandbox.sh"
bench_sandbox_start startup

# Two homes: one without a session, one whose cookie folder keeps the seeded account's session.
mkdir -p "$work/fresh" "$work/kept"
HOME="$work/kept" TORVANE_PROBE_SERVER="$server" TORVANE_PROBE_PASSWORD="$password" \
    XDG_CONFIG_HOME="$work/kept/.config" XDG_DATA_HOME="$work/kept/.local/share" "$seed_bin"

# One run of a probe: prints its figures line ("probe SCENE ms=... hwm_kb=... ...").
probe() {
    local bin=$1 scene=$2 home=$3
    rm -rf "$work/fresh"/{Documents,.config,.local}
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$work/cache" TORVANE_PROBE_SERVER="$server" TORVANE_PROBE_SCENE="$scene" \
        TORVANE_PROBE_T0=$EPOCHREALTIME "$bin" 2>>"$work/probe.log" | grep '^probe ' || {
        echo "probe $scene failed:" >&2
        tail -n 20 "$work/probe.log" >&2
        exit 1
    }
}

# field LINE NAME: the value of NAME=... in a probe line.
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }

sets=(new)
[ -n "$compare" ] && sets+=(old)
bin_of() { if [ "$1" = new ]; then echo "$build/bench/startup"; else echo "$compare"; fi; }

declare -A samples
add() { samples[$1]+="$2 "; }
for i in $(seq 1 "$runs"); do
    # Interleaved, so that a slow moment of the machine falls on every program alike.
    for set in "${sets[@]}"; do
        dir=$(bin_of "$set")
        line=$(probe "$dir/torvane_bare_window" bare "$work/fresh")
        add "$set.bare.ms" "$(field "$line" ms)"
        add "$set.bare.cpu" "$(field "$line" cpu_ms)"
        add "$set.bare.kb" "$(field "$line" hwm_kb)"
        add all.bare.ms "$(field "$line" ms)"
        add all.bare.cpu "$(field "$line" cpu_ms)"
        add all.bare.kb "$(field "$line" hwm_kb)"
        line=$(probe "$dir/torvane_startup_probe" login "$work/fresh")
        add "$set.login.ms" "$(field "$line" ms)"
        add "$set.login.cpu" "$(field "$line" cpu_ms)"
        add "$set.login.kb" "$(field "$line" hwm_kb)"
        line=$(probe "$dir/torvane_startup_probe" home "$work/kept")
        add "$set.home.ms" "$(field "$line" ms)"
        add "$set.home.cpu" "$(field "$line" cpu_ms)"
        add "$set.home.kb" "$(field "$line" hwm_kb)"
        line=$(probe "$dir/torvane_startup_probe" tabs "$work/kept")
        add "$set.tabs.kb" "$(field "$line" hwm_kb)"
        add "$set.tabs.tour" "$(field "$line" tour_ms)"
    done
    # One loopback round trip of the session check, as curl sees it.
    add rtt "$(curl -s -o /dev/null -w '%{time_total}' "$server/cfapi/me" | awk '{print $1 * 1000}')"
done

# stats NAME: "median min max" of the samples.
stats() {
    tr ' ' '\n' <<<"${samples[$1]}" | sed '/^$/d' | sort -g | awk '
        { v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}
median() { stats "$1" | cut -d' ' -f1; }

rtt=$(median rtt)
echo
echo "Start-up and memory, $runs runs each under Xvfb (median [min-max]); ratios to the median of every bare window run"
printf '%-6s %-34s %12s %22s %8s\n' build figure median "[min-max]" ratio
for set in "${sets[@]}"; do
    # Both builds' bare windows are the same program: their samples make one yardstick.
    bare_ms=$(median all.bare.ms)
    bare_kb=$(median all.bare.kb)
    bare_cpu=$(median all.bare.cpu)
    for row in "bare.ms:bare window, start to first frame:ms:$bare_ms" \
        "login.ms:start to login first frame:ms:$bare_ms" \
        "home.ms:start to main tabs first frame:ms:$bare_ms" \
        "bare.cpu:bare window, CPU to first frame:ms:$bare_cpu" \
        "login.cpu:CPU to login first frame:ms:$bare_cpu" \
        "home.cpu:CPU to main tabs first frame:ms:$bare_cpu" \
        "bare.kb:bare window, peak RSS:MB:$bare_kb" \
        "login.kb:peak RSS at the login frame:MB:$bare_kb" \
        "home.kb:peak RSS at the main tabs frame:MB:$bare_kb" \
        "tabs.kb:peak RSS, all tabs loaded:MB:$bare_kb" \
        "tabs.tour:tour of the four tabs:ms:0"; do
        IFS=: read -r key label unit base <<<"$row"
        read -r med lo hi <<<"$(stats "$set.$key")"
        if [ "$unit" = MB ]; then
            awk -v s="$set" -v l="$label" -v m="$med" -v a="$lo" -v b="$hi" -v r="$base" 'BEGIN {
                printf "%-6s %-34s %9.1f MB %11.1f-%.1f MB %7.2fx\n", s, l, m / 1024, a / 1024, b / 1024, m / r }'
        else
            awk -v s="$set" -v l="$label" -v m="$med" -v a="$lo" -v b="$hi" -v r="$base" 'BEGIN {
                ratio = r > 0 ? sprintf("%7.2fx", m / r) : "       "
                printf "%-6s %-34s %9.1f ms %11.1f-%.1f ms %s\n", s, l, m, a, b, ratio }'
        fi
    done
    awk -v s="$set" -v h="$(median "$set.home.ms")" -v b="$bare_ms" -v t="$rtt" 'BEGIN {
        printf "%-6s %-34s %9.1f ms %22s %7.2fx\n", s, "main tabs less 1 round trip", h - t, "", (h - t) / b }'
done
echo "loopback round trip of the session check (curl): median $rtt ms"
echo "targets: login <= 1.2x, main tabs <= 1.5x plus the round trips, peak RSS with all tabs loaded <= 1.5x"
