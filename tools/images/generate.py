#!/usr/bin/env python3
"""Draws every image and atlas the game loads into one folder, then checks the result.

    generate.py --out DIR --fonts DIR [--expect NAME ...]

--fonts names the folder of Debian's fonts-dejavu-core faces. --expect lists the files the
build expects (its output list); a difference between that list and what was written fails the
run, so the build's list cannot drift from the generator. On any failure the files written are
removed and the exit status is 1, with one line per problem on standard error.
"""

import argparse
import os
import sys

# Run from the build with -B; keep the source folder importable whatever the working directory.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import atlas  # noqa: E402
import backs  # noqa: E402
import cards  # noqa: E402
import checks  # noqa: E402
import fonts  # noqa: E402
import icons  # noqa: E402
import menu  # noqa: E402
import tables  # noqa: E402

CARD_SHEET_WIDTH = 2048
MENU_SHEET_WIDTH = 512


class Writer:
    """Saves pictures into the output folder and remembers what it wrote."""

    def __init__(self, folder):
        self.folder = folder
        self.written = []

    def path(self, name):
        self.written.append(name)
        return os.path.join(self.folder, name)

    def png(self, name, img):
        img.save(self.path(name), format="PNG", optimize=False, compress_level=6)

    def jpeg(self, name, img):
        img.save(self.path(name), format="JPEG", quality=88, optimize=True, subsampling="4:2:0")

    def text(self, name, text):
        with open(self.path(name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)

    def atlas(self, plist_name, sheet_name, frames, max_width):
        sheet, rects = atlas.pack(frames, max_width)
        self.png(sheet_name, sheet)
        self.text(plist_name, atlas.plist_text(sheet_name, sheet.size, rects))

    def remove_all(self):
        for name in self.written:
            try:
                os.remove(os.path.join(self.folder, name))
            except OSError:
                pass


def generate(out):
    w = Writer(out)
    card_frames = list(cards.face_frames()) + list(backs.back_frames())
    card_frames += [("dummy.png", cards.empty_frame()), ("homecell.png", cards.homecell_frame())]
    w.atlas("cards-compressor.plist", "cards-compressor.png", card_frames, CARD_SHEET_WIDTH)
    w.atlas("menu.plist", "menu.png", list(menu.menu_frames()), MENU_SHEET_WIDTH)
    for i, (name, img) in enumerate(tables.backgrounds(), start=1):
        w.jpeg(name, img)
        w.png(f"s_nbg{i}.png", tables.thumbnail(img))
    for name, img in icons.images():
        w.png(name, img)
    return w


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--expect", nargs="*", default=None)
    args = parser.parse_args()

    missing = fonts.configure(args.fonts)
    if missing:
        print(f"images: font files missing in {args.fonts}: {', '.join(missing)} "
              "(install fonts-dejavu-core: tools/setup.sh)", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)

    writer = generate(args.out)
    written = set(writer.written)
    problems = []
    if len(written) != len(writer.written):
        problems.append("a file was written twice")
    wanted = checks.all_outputs()
    for name in sorted(wanted - written):
        problems.append(f"{name}: the generator did not write it")
    for name in sorted(written - wanted):
        problems.append(f"{name}: written but not checked")
    if args.expect is not None:
        expected = set(args.expect)
        for name in sorted(expected - written):
            problems.append(f"{name}: listed by the build but not written")
        for name in sorted(written - expected):
            problems.append(f"{name}: written but missing from the build's output list")
    problems += checks.check_all(args.out, atlas.PADDING)

    if problems:
        for p in problems:
            print(f"images: {p}", file=sys.stderr)
        writer.remove_all()
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
