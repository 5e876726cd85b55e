#!/usr/bin/env python3
"""Draws every image and atlas the game loads into one folder, then checks the result.

    generate.py --out DIR --fonts DIR [--expect NAME ...]

Two sets are written: the full set in DIR, and the same pictures at half the size in DIR/sd, for
screens that show the table at half its size or less. The half set's atlases describe their own
half-size frames; the engine shows them at the full set's size through its content scale factor.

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
from canvas import downsample  # noqa: E402
from PIL import Image  # noqa: E402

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
        # The engine looks for the sheet beside its plist.
        self.text(plist_name, atlas.plist_text(os.path.basename(sheet_name), sheet.size, rects))

    def remove_all(self):
        for name in self.written:
            try:
                os.remove(os.path.join(self.folder, name))
            except OSError:
                pass


def half(img):
    """The picture at half its size, each pixel the mean of four (alpha-weighted for RGBA)."""
    size = (img.width // 2, img.height // 2)
    if img.mode == "RGBA":
        return downsample(img, size)
    return img.resize(size, Image.Resampling.BOX)


def write_set(w, prefix, shrink, divisor, card_frames, menu_frames, backgrounds, images):
    """One set of every file, names under `prefix`, each picture passed through `shrink`."""
    w.atlas(prefix + "cards-compressor.plist", prefix + "cards-compressor.png",
            [(name, shrink(img)) for name, img in card_frames], CARD_SHEET_WIDTH // divisor)
    w.atlas(prefix + "menu.plist", prefix + "menu.png",
            [(name, shrink(img)) for name, img in menu_frames], MENU_SHEET_WIDTH // divisor)
    for i, (name, img) in enumerate(backgrounds, start=1):
        w.jpeg(prefix + name, shrink(img))
        w.png(f"{prefix}s_nbg{i}.png", shrink(tables.thumbnail(img)))
    for name, img in images:
        w.png(prefix + name, shrink(img))


def generate(out):
    w = Writer(out)
    card_frames = list(cards.face_frames()) + list(backs.back_frames())
    card_frames += [("dummy.png", cards.empty_frame()), ("homecell.png", cards.homecell_frame())]
    menu_frames = list(menu.menu_frames())
    backgrounds = list(tables.backgrounds())
    images = list(icons.images())
    write_set(w, "", lambda img: img, 1, card_frames, menu_frames, backgrounds, images)
    os.makedirs(os.path.join(out, checks.HALF_DIR), exist_ok=True)
    write_set(w, checks.HALF_DIR + "/", half, 2, card_frames, menu_frames, backgrounds, images)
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
