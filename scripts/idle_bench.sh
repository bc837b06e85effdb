#!/usr/bin/env bash
# The processor time the window uses while nobody touches it, per minute, on the Whale OI monitor
# and on the me screen (the other tabs' reloads run hidden behind both): each probe starts the
# window with a kept session against the sandbox, waits until the tab's data has arrived and then
# measures for SECONDS (60 by default), RUNS times (1 by default; the median is shown).
#   scripts/idle_bench.sh [SECONDS [RUNS]]
# builds the probes in Release (CMake preset "bench", in build-bench) and measures under Xvfb.
# TORVANE_IDLE_COMPARE names a folder with the torvane_startup_probe of another build (say, the
# commit before a change); its figures are measured interleaved with this build's, in one run.
# TORVANE_IDLE_BUILD names a build folder whose probes are already built, used instead of
# building build-bench (the test build's smoke run).
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
runs=${2:-1}
compare=${TORVANE_IDLE_COMPARE:-}
build=${TORVANE_IDLE_BUILD:-$root/build-bench}
if [ -z "${TORVANE_IDLE_UNDER_XVFB:-}" ]; then
    if [ -z "${TORVANE_IDLE_BUILD:-}" ]; then
        cd "$root"
        cmake --preset bench >/dev/null
        cmake --build --preset bench -j "$(nproc 2>/dev/null || echo 2)"
    fi
    TORVANE_IDLE_UNDER_XVFB=1 TORVANE_IDLE_BUILD="$build" \
        exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$seconds" "$runs"
fi
sandbox_bin="$build/src/sandbox/torvane-sandbox"
seed_bin="$build/bench/startup/torvane_bench_seed"

# shellcheck source=lib/bench_sandbox.sh
source "$root/scripts/lib/bench_sandbox.sh"
bench_sandbox_start idle

home="$work/kept"
mkdir -p "$home"
HOME="$home" TORVANE_PROBE_SERVER="$server" TORVANE_PROBE_PASSWORD="$password" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" "$seed_bin"

# One probe: prints the processor milliseconds per minute of the window left alone on `scene`.
probe() {
    local bin=$1 scene=$2 line
    line=$(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$work/cache" TORVANE_PROBE_SERVER="$server" TORVANE_PROBE_SCENE="$scene" \
        TORVANE_PROBE_IDLE_S="$seconds" "$bin" 2>>"$work/probe.log" | grep '^probe ') || {
        echo "probe $scene failed:" >&2
        tail -n 20 "$work/probe.log" >&2
        exit 1
    }
    local figure
    figure=$(sed -n 's/.* idle_cpu_ms_per_min=\([0-9.]*\).*/\1/p' <<<"$line")
    if [ -z "$figure" ]; then
        echo "probe $scene gave no figure: $line" >&2
        exit 1
    fi
    echo "$figure"
}

sets=(new)
[ -n "$compare" ] && sets+=(old)
bin_of() {
    if [ "$1" = new ]; then echo "$build/bench/startup/torvane_startup_probe"; else
        echo "$compare/torvane_startup_probe"; fi
}

declare -A samples
for _ in $(seq 1 "$runs"); do
    for scene in idle-whaleoi idle-me; do
        # Interleaved, so that a slow moment of the machine falls on every build alike.
        for set in "${sets[@]}"; do
            samples[$set.$scene]+="$(probe "$(bin_of "$set")" "$scene") "
        done
    done
done

median() {
    tr ' ' '\n' <<<"${samples[$1]}" | sed '/^$/d' | sort -g | awk '
        { v[NR] = $1 }
        END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "Processor time of the window left alone, ${seconds} s per probe, median of $runs run(s)"
printf '%-14s' "screen"
for set in "${sets[@]}"; do printf '%18s' "$set (s/min)"; done
echo
for scene in idle-whaleoi idle-me; do
    printf '%-14s' "${scene#idle-}"
    for set in "${sets[@]}"; do
        awk -v ms="$(median "$set.$scene")" 'BEGIN { printf "%18.3f", ms / 1000 }'
    done
    echo
done
