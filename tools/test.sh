#!/usr/bin/env bash
# Sets everything up, builds and runs every test: the debug build first, then the thread code
# again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# Thread code must also be clean under ThreadSanitizer.
if ls tests/dispatch/*.cpp >/dev/null 2>&1; then
    cmake --preset tsan
    cmake --build --preset tsan -j "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j "$jobs" -L dispatch
fi
