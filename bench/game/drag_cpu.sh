#!/usr/bin/env bash
# The CPU the desktop program spends while a finger (the mouse) drags a card in circles in a real
# window: user + system time of the process over the drag, as a share of one core. Runs under its
# own virtual display (xvfb-run, 1280 x 1024) and moves the mouse with xdotool, both from
# tools/setup.sh. Prints one line; the libraries the process mapped that belong to OpenGL follow.
#
# Usage: bench/game/drag_cpu.sh KLONDIKE [SECONDS] [OPTION]...   (options go to klondike)
set -euo pipefail

if [[ -z "${KLONDIKE_DRAG_INNER:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env KLONDIKE_DRAG_INNER=1 bash "$0" "$@"
fi

binary=$1
seconds=${2:-5}
shift $(($# >= 2 ? 2 : 1))
data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT

SDL_AUDIODRIVER=dummy "$binary" --seed 1 --data-dir "$data" "$@" 2>"$data/log" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Klondike$' | head -n 1)
sleep 3 # the deal settles

read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
# The rightmost tableau pile's top card, and a circle on the open felt below the piles.
grabX=$((width * 92 / 100))
grabY=$((height * 34 / 100))
centreX=$((width / 2))
centreY=$((height * 55 / 100))
radius=$((width / 4))

moves=()
steps=$((seconds * 100))
for ((i = 0; i < steps; i++)); do
    read -r x y < <(awk -v i="$i" -v cx="$centreX" -v cy="$centreY" -v r="$radius" \
        'BEGIN { a = i * 2 * 3.14159265 / 60; printf "%d %d\n", cx + r * cos(a), cy + r * sin(a) }')
    moves+=(mousemove --window "$window" "$x" "$y" sleep 0.01)
done

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
xdotool mousemove --window "$window" "$grabX" "$grabY" mousedown 1
before=$(ticks)
start=$(date +%s.%N)
xdotool "${moves[@]}"
after=$(ticks)
end=$(date +%s.%N)
xdotool mouseup 1

hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" \
    'BEGIN { printf "drag: %.2f s of CPU over %.2f s = %.1f %% of one core\n", t / hz, e - s, 100 * t / hz / (e - s) }'
echo "OpenGL libraries mapped: $(grep -oE '[^/ ]*(libGL|libEGL|libGLX|mesa|dri|swrast|gallium)[^/ ]*$' \
    "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
