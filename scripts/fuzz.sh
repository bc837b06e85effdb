#!/usr/bin/env bash
# Builds the libFuzzer target with clang in build-fuzz and runs it for SECONDS (default 30) from
# the committed seed corpus. Exits non-zero when the fuzzer finds a crash or a broken property.
set -euo pipefail
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -G Ninja -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_BUILD_FUZZ=ON \
    -DTORVANE_BUILD_TESTS=OFF -DTORVANE_BUILD_BENCH=OFF \
    -DTORVANE_BUILD_APP=OFF -DTORVANE_BUILD_SANDBOX=OFF >/dev/null
cmake --build "$build" --target torvane_fuzz_records -- -j2

# New inputs go to a scratch corpus in the build dir, so the committed seeds stay small.
corpus=$build/corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
echo "Fuzzing for ${seconds}s; crashing inputs are kept in $findings"
"$build/fuzz/torvane_fuzz_records" \
    -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 \
    -dict="$root/fuzz/json.dict" -artifact_prefix="$findings/" \
    "$corpus" "$root/fuzz/corpus"
