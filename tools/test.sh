#!/usr/bin/env bash
# Sets everything up, builds and runs every test: the format check, the debug build (warnings are
# errors) and its suite, then the whole suite again under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer; last the fuzz targets, each for a bounded
# time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)

bash tools/format.sh --check

# Each preset's suite, one after another: a sanitizer build needs the cores more than it needs to
# overlap with another.
for preset in debug asan tsan; do
    echo "test: preset $preset"
    cmake --preset "$preset" -DKLONDIKE_WERROR=ON
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done

echo "test: fuzz targets"
bash tools/fuzz.sh
