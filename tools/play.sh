#!/usr/bin/env bash
# Sets everything up, builds the release program and plays: in a window when there is a
# display, otherwise a headless demo that saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/desktop/klondike
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$@"
fi
echo "play: no display; running a headless demo (screenshot in build/release/demo.png)"
exec "$program" --headless --frames 600 --screenshot build/release/demo.png "$@"
