#!/usr/bin/env bash
# Measures the release build of `klondike` under a virtual display and prints one line per
# figure (medians of 5 runs) beside the figures measured for two peer programs on this kind of
# machine, with the ratios: exec to the first drawn table, resident and proportional memory 4 s
# after start, CPU in the first 4 s, CPU over 10 s with the table still, CPU over 5 s of dragging
# a card in circles at 60 Hz (xdotool), and CPU over a whole --autoplay game.
#
#   tools/perf/compare.sh [BUILD_DIR] [RUNS] [KLONDIKE_OPTION ...]
#       (default build/release, 5 runs; options such as --size 360x640 go to every window run)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
binary=$build/desktop/klondike
if [ ! -x "$binary" ]; then
    echo "compare: no $binary; build it first: cmake --preset release && cmake --build --preset release" >&2
    exit 1
fi
for tool in xvfb-run xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "compare: $tool is missing; run tools/setup.sh" >&2
        exit 1
    fi
done
exec xvfb-run -a -s "-screen 0 1024x1536x24" python3 "$here/measure.py" "$binary" "$runs" "$@"
