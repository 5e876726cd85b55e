#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format; with --check, changes nothing and
# fails (listing the files) when any file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
                     find bench desktop engine fuzz src tests -name '*.cpp' -o -name '*.h')
if [ "${1:-}" != "--check" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
        sed 's/^/format: not formatted: /' >&2
    echo "format: run 'bash tools/format.sh' to format them" >&2
    exit 1
fi
echo "format: ${#files[@]} files formatted"
