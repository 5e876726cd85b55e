#!/usr/bin/env python3
"""Draws the desktop program's icon: two aces fanned on a rounded square of felt.

    app_icon.py --out FILE.png --fonts DIR [--size PIXELS]

--fonts names the folder of Debian's fonts-dejavu-core faces, as for generate.py.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw  # noqa: E402

import cards  # noqa: E402
import fonts  # noqa: E402

FELT = (31, 111, 58, 255)
FELT_EDGE = (20, 78, 40, 255)


def icon(size):
    ss = 4  # drawn large, then scaled down for smooth edges
    big = size * ss
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    margin = big // 32
    draw.rounded_rectangle((margin, margin, big - margin, big - margin), radius=big // 6,
                           fill=FELT, outline=FELT_EDGE, width=big // 64)
    card_h = int(big * 0.66)
    card_w = card_h * 2 // 3
    # Heart behind, spade in front, turned apart like a hand of cards.
    for suit, angle, dx in ((2, 14, -0.11), (3, -10, 0.09)):
        face = cards.card_face(suit, 1).resize((card_w, card_h), Image.LANCZOS)
        turned = face.rotate(angle, resample=Image.BICUBIC, expand=True)
        x = (big - turned.width) // 2 + int(dx * big)
        y = (big - turned.height) // 2
        img.alpha_composite(turned, (x, y))
    return img.resize((size, size), Image.LANCZOS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--size", type=int, default=256)
    args = parser.parse_args()
    missing = fonts.configure(args.fonts)
    if missing:
        print(f"icon: font files missing in {args.fonts}: {', '.join(missing)}", file=sys.stderr)
        return 1
    icon(args.size).save(args.out, format="PNG")
    return 0


if __name__ == "__main__":
    sys.exit(main())
