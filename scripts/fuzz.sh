#!/usr/bin/env bash
# Builds the libFuzzer target (CMake preset "fuzz", in build-fuzz) and runs it for SECONDS
# (default 30) from the committed seed corpus. Exits non-zero when the fuzzer finds a crash, a
# broken property or a leak (LeakSanitizer checks every input that allocates more than it frees).
#
# Resident memory climbs to about 600 MB in the first minutes of a long run: that is
# AddressSanitizer's quarantine of freed blocks (256 MB of blocks by default, kept with their
# redzones so a use after free is caught), not the corpus (a few hundred kB) and not memory the
# decoders keep. ASAN_OPTIONS=quarantine_size_mb=0 shows the decoders' own use: it stays flat.
set -euo pipefail
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$root/build-fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

# New inputs go to a scratch corpus in the build dir, so the committed seeds stay small.
corpus=$build/corpus
findings=$build/findings
mkdir -p "$corpus" "$findings"
echo "Fuzzing for ${seconds}s; crashing inputs are kept in $findings"
"$build/fuzz/torvane_fuzz_records" \
    -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 -detect_leaks=1 \
    -dict="$root/fuzz/json.dict" -artifact_prefix="$findings/" \
    "$corpus" "$root/fuzz/corpus"
