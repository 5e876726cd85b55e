"""Court pictures: a framed, double-headed figure for each jack, queen and king.

The upper half is drawn once and repeated turned by 180 degrees, as on a printed card. The
king wears a pointed crown and a beard and holds a sword, the queen a tiara, long hair and a
rose, the jack a feathered cap and a halberd; each wears its suit on the chest and in the
frame's corner, in the usual court colours.
"""

from PIL import Image, ImageDraw

from canvas import Canvas, bezier
from suits import draw_suit, suit_colour

FRAME_X, FRAME_Y = 40, 32
FRAME_W, FRAME_H = 120, 236
HALF = FRAME_H // 2

RED, BLUE, GOLD, BLACK = "#c8102e", "#1f4fa0", "#f2b824", "#1a1a1a"
SKIN, CREAM, INK = "#f6d3ae", "#fff7e4", "#2a1a10"

# Robe colours (left, right, trim) for each suit, so the four courts of a rank differ.
ROBES = {0: (RED, GOLD, BLUE), 1: (BLUE, RED, GOLD), 2: (RED, BLUE, GOLD), 3: (BLUE, GOLD, RED)}
HAIR = {11: "#7a4a22", 12: "#b8742a", 13: "#9a9a9a"}


def _robe(c, suit, val):
    left, right, trim = ROBES[suit]
    if val == 11:
        left, right = right, left
    cx = FRAME_W / 2
    outline = [(4, HALF)] + bezier((8, 92), (12, 78), (40, 72)) + \
        bezier((80, 72), (108, 78), (112, 92)) + [(116, HALF)]
    c.polygon([(4, HALF), (8, 92)] + outline[1:], fill=left)
    right_half = [(cx, 72)] + [p for p in outline if p[0] >= cx] + [(cx, HALF)]
    c.polygon(right_half, fill=right)
    # Trim down the middle and a jewelled collar.
    c.polygon([(cx - 5, 84), (cx + 5, 84), (cx + 5, HALF), (cx - 5, HALF)], fill=trim)
    collar = bezier((34, 74), (cx, 92), (86, 74)) + list(reversed(bezier((38, 70), (cx, 84),
                                                                         (82, 70))))
    c.polygon(collar, fill=GOLD, outline=INK, width=0.6)
    for i in range(5):
        x = 42 + i * 9
        c.circle(x, 76 + 5 - abs(i - 2) * 2.2 + 2, 1.4, fill=RED if i % 2 else BLUE)
    # The suit on the chest, on a white medallion.
    c.circle(cx, 102, 10.5, fill="#ffffff", outline=INK, width=0.8)
    draw_suit(c, suit, cx, 102, 13)
    # Embroidery: gold motifs across both halves and a darker fold line on each.
    for x in (16, 28, 92, 104):
        c.polygon([(x, 98), (x + 3, 102), (x, 106), (x - 3, 102)], fill=GOLD, outline=INK,
                  width=0.4)
    for x in (38, 82):
        c.line(bezier((x, 86), (x - 2, 100), (x, HALF)), INK, 0.6, rounded=False)
    c.line(outline, INK, 0.9, rounded=False)


def _head(c, val):
    cx = FRAME_W / 2
    hair = HAIR[val]
    if val == 12:
        # Long hair falls behind the shoulders.
        c.polygon(bezier((47, 34), (34, 56), (40, 80)) + bezier((48, 82), (44, 60), (50, 44)) +
                  bezier((70, 44), (76, 60), (72, 82)) + bezier((80, 80), (86, 56), (73, 34)),
                  fill=hair, outline=INK, width=0.5)
    c.polygon([(54, 60), (66, 60), (66, 74), (54, 74)], fill=SKIN)
    c.ellipse(cx, 48, 13, 16, fill=SKIN, outline=INK, width=0.8)
    if val == 11:
        for y in (42, 50, 58):
            c.circle(46.5, y, 3.4, fill=hair)
            c.circle(73.5, y, 3.4, fill=hair)
    if val == 13:
        # A full beard and moustache.
        c.polygon(bezier((47, 52), (50, 74), (cx, 78)) + bezier((cx, 78), (70, 74), (73, 52)) +
                  bezier((73, 52), (cx, 62), (47, 52)), fill=hair, outline=INK, width=0.5)
        c.line(bezier((52, 57), (cx, 53), (68, 57)), hair, 2.2)
    # Face.
    c.circle(54.5, 46, 1.5, fill=INK)
    c.circle(65.5, 46, 1.5, fill=INK)
    c.line([(51.5, 42), (57, 41.5)], INK, 0.8)
    c.line([(63, 41.5), (68.5, 42)], INK, 0.8)
    c.line([(cx, 47), (cx - 1.5, 53), (cx + 1, 53.5)], INK, 0.7)
    if val != 13:
        c.line(bezier((56, 58), (cx, 60.5), (64, 58)), RED, 1.2)
        c.circle(52, 53, 2.2, fill=(235, 140, 140, 255))
        c.circle(68, 53, 2.2, fill=(235, 140, 140, 255))


def _crown(c, val, suit):
    cx = FRAME_W / 2
    trim = ROBES[suit][2]
    if val == 13:
        points = [(45, 33), (45, 16), (51, 25), (55, 11), (cx, 22), (65, 11), (69, 25),
                  (75, 16), (75, 33)]
        c.polygon(points, fill=GOLD, outline=INK, width=0.7)
        for x, y in ((45, 16), (55, 11), (65, 11), (75, 16)):
            c.circle(x, y, 2.2, fill=GOLD, outline=INK, width=0.5)
        c.rounded_rect(44, 29, 76, 35, 1.5, fill=GOLD, outline=INK, width=0.6)
        c.circle(cx, 32, 2.0, fill=RED)
        c.circle(51, 32, 1.5, fill=trim)
        c.circle(69, 32, 1.5, fill=trim)
    elif val == 12:
        # A low tiara with three rounded arches and a veil behind it.
        for x0 in (47, 55, 63):
            c.polygon(bezier((x0, 33), (x0 + 5, 16), (x0 + 10, 33)), fill=GOLD, outline=INK,
                      width=0.6)
        c.rounded_rect(46, 31, 74, 35, 1.5, fill=GOLD, outline=INK, width=0.6)
        for x in (52, cx, 68):
            c.circle(x, 24 if x == cx else 27, 1.6, fill=RED if x == cx else trim)
    else:
        # A flat cap with a brim and a feather.
        plume = bezier((67, 28), (70, 10), (88, 6)) + bezier((88, 6), (80, 16), (72, 30))
        c.polygon(plume, fill="#ffffff", outline=INK, width=0.6)
        c.line(bezier((69, 29), (74, 14), (88, 6)), trim, 0.8)
        c.polygon(bezier((46, 31), (48, 14), (cx, 14)) + bezier((cx, 14), (72, 14), (74, 31)),
                  fill=ROBES[suit][0], outline=INK, width=0.6)
        c.ellipse(cx, 32, 19, 4.5, fill=GOLD, outline=INK, width=0.6)


def _held(c, val, suit):
    """The king's sword, the queen's rose, the jack's halberd, on the figure's right."""
    if val == 13:
        c.polygon([(16, 26), (20, 20), (24, 26), (24, 88), (16, 88)], fill="#d8dde3",
                  outline=INK, width=0.6)
        c.line([(20, 28), (20, 86)], "#9aa3ad", 0.8)
        c.rounded_rect(10, 88, 30, 92, 1.5, fill=GOLD, outline=INK, width=0.6)
        c.rounded_rect(17.5, 92, 22.5, 108, 1.5, fill="#7a4a22", outline=INK, width=0.5)
        c.circle(20, 110, 3, fill=GOLD, outline=INK, width=0.5)
        c.circle(20, 99, 4.2, fill=SKIN, outline=INK, width=0.5)
    elif val == 12:
        c.line(bezier((22, 46), (18, 80), (24, 110)), "#2f7d32", 1.6)
        c.polygon(bezier((20, 74), (8, 68), (12, 62)) + [(20, 74)], fill="#3f9a43")
        c.circle(22, 40, 7.5, fill=RED, outline=INK, width=0.6)
        c.arc(22, 40, 4.5, 200, 520, "#8e0a1f", 1.0)
        c.circle(22, 40, 1.8, fill="#8e0a1f")
        c.circle(20.5, 88, 4.2, fill=SKIN, outline=INK, width=0.5)
    else:
        c.line([(20, 8), (20, HALF)], "#7a4a22", 2.4)
        c.polygon([(20, 14), (9, 10), (7, 22), (20, 26)], fill="#c7ccd2", outline=INK,
                  width=0.6)
        c.polygon([(20, 6), (23, 12), (20, 16), (17, 12)], fill="#c7ccd2", outline=INK,
                  width=0.5)
        c.circle(20, 94, 4.2, fill=SKIN, outline=INK, width=0.5)


def court_picture(suit, val, ss):
    """The framed picture of court card `val` (11..13) of `suit`, supersampled by `ss`.

    Returned at SS resolution so the card composites it before the single downsample.
    """
    half = Canvas(FRAME_W, HALF, ss=ss)
    half.rounded_rect(0, 0, FRAME_W, HALF + 4, 0, fill=CREAM)
    _robe(half, suit, val)
    _head(half, val)
    _crown(half, val, suit)
    _held(half, val, suit)
    draw_suit(half, suit, 103, 18, 18)

    full = Image.new("RGBA", (FRAME_W * ss, FRAME_H * ss), (0, 0, 0, 0))
    full.alpha_composite(half.img, (0, 0))
    full.alpha_composite(half.img.rotate(180), (0, (FRAME_H - HALF) * ss))
    frame = Canvas(FRAME_W, FRAME_H, ss=ss)
    frame.img = full
    frame.draw = ImageDraw.Draw(full)
    colour = suit_colour(suit)
    frame.line([(2, HALF), (FRAME_W - 2, HALF)], colour, 1.0, rounded=False)
    frame.rounded_rect(0.5, 0.5, FRAME_W - 0.5, FRAME_H - 0.5, 2, outline=colour, width=1.4)
    frame.rounded_rect(3, 3, FRAME_W - 3, FRAME_H - 3, 1, outline=GOLD, width=0.9)
    return frame.img
