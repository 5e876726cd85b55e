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
echo "play: no display; a headless demo: the player bot plays one game (last frame in build/release/demo.png)"
exec "$program" --headless --seed 3 --autoplay --data-dir build/release/demo-data \
    --screenshot build/release/demo.png "$@"
