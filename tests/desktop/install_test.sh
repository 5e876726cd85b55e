#!/usr/bin/env bash
# Installs the build into a scratch prefix, hides the build tree's data files from the installed
# program, and checks that it runs from there: it draws the table from its own share folder, and
# the menu entry and the icon are where desktops look for them.
#   install_test.sh BUILD_DIR PYTHON
set -euo pipefail
build=$1
python=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

entry=$prefix/share/applications/klondike.desktop
icon=$prefix/share/icons/hicolor/256x256/apps/klondike.png
test -f "$entry" || { echo "no menu entry at $entry"; exit 1; }
test -f "$icon" || { echo "no icon at $icon"; exit 1; }
# The half-size pictures beside the full ones: the run below, at 360 x 640, draws from them.
for name in cards-compressor.plist cards-compressor.png menu.plist menu.png nbg1-compressor.jpg; do
    test -f "$prefix/share/klondike/resources/sd/$name" || { echo "no half-size $name installed"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry"
else
    echo "desktop-file-validate is not installed (desktop-file-utils); entry not validated"
fi

# Nothing from the build tree or the test's environment may stand in for the installed files.
env -u KLONDIKE_RESOURCE_DIR -u KLONDIKE_JAVA_JAR -u DISPLAY -u WAYLAND_DISPLAY \
    SDL_AUDIODRIVER=dummy \
    "$prefix/bin/klondike" --headless --frames 60 --size 360x640 \
    --screenshot "$prefix/shot.png" --data-dir "$prefix/data" 2>"$prefix/stderr.txt" || {
    cat "$prefix/stderr.txt"; exit 1; }
if grep -q -E 'cannot (read|find)|no frame|no Java side' "$prefix/stderr.txt"; then
    cat "$prefix/stderr.txt"
    echo "the installed program missed a file"
    exit 1
fi
"$python" - "$prefix/shot.png" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
colours = len(set(img.getdata()))
assert img.size == (360, 640), img.size
# The felt alone has a few dozen shades; the dealt cards and the bar bring hundreds more.
assert colours > 500, f"only {colours} colours: the table was not drawn"
print(f"installed program drew the table: {colours} colours")
PY
