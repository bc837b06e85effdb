#!/usr/bin/env bash
# Formats the project's C++ sources (src, tests, bench, fuzz, packaging) with clang-format and
# .clang-format. With --check it changes nothing and fails, naming each file and line, when a file
# is not formatted. Different clang-format releases format differently, so this takes Debian 12's 14.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
if ! "$formatter" --version | grep -q 'version 14\.'; then
    echo "$("$formatter" --version): the project is formatted with clang-format 14" >&2
    exit 1
fi

cd "$root"
mapfile -d '' files < <(find src tests bench fuzz packaging -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print0 | sort -z)
if [ "$check" -eq 1 ]; then
    if ! "$formatter" --style=file --dry-run -Werror "${files[@]}"; then
        echo "Not formatted: run bash scripts/format.sh" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files checked"
else
    "$formatter" --style=file -i "${files[@]}"
fi
