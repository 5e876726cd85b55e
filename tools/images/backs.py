"""The four card backs "ura1.png" .. "ura4.png": a patterned panel inside a white card border."""

import math

from PIL import Image, ImageDraw

from canvas import Canvas, regular_polygon, star_points
from cards import CARD_H, CARD_W, blank_card

INSET = 9  # the white border around the pattern, like a printed back
PANEL_RADIUS = 8


def _panel_mask(ss):
    mask = Image.new("L", (CARD_W * ss, CARD_H * ss), 0)
    ImageDraw.Draw(mask).rounded_rectangle(
        (INSET * ss, INSET * ss, (CARD_W - INSET) * ss, (CARD_H - INSET) * ss),
        radius=PANEL_RADIUS * ss, fill=255)
    return mask


def _inner_frame(c, colour, gap=5, width=1.2):
    c.rounded_rect(INSET + gap, INSET + gap, CARD_W - INSET - gap, CARD_H - INSET - gap,
                   PANEL_RADIUS - 3, outline=colour, width=width)


def _lattice(c):
    """Blue: a fine diagonal lattice with dots at the crossings and a central oval."""
    c.rounded_rect(0, 0, CARD_W, CARD_H, 0, fill="#173a8a")
    step = 13
    for k in range(-CARD_H, CARD_W + CARD_H, step):
        c.line([(k, 0), (k + CARD_H, CARD_H)], "#5f82d4", 1.3, rounded=False)
        c.line([(k, 0), (k - CARD_H, CARD_H)], "#5f82d4", 1.3, rounded=False)
    # The lines x - y = k and x + y = k' cross on a half-step grid where i + j is even.
    for i in range(0, int(CARD_W / (step / 2)) + 1):
        for j in range(0, int(CARD_H / (step / 2)) + 1):
            if (i + j) % 2 == 0:
                c.circle(i * step / 2, j * step / 2, 1.4, fill="#a9bff0")
    c.ellipse(100, 150, 42, 58, fill="#173a8a", outline="#dfe7fb", width=2.2)
    c.ellipse(100, 150, 36, 52, outline="#5f82d4", width=1.2)
    c.polygon(star_points(100, 150, 26, 11, 8), fill="#dfe7fb")
    c.circle(100, 150, 6, fill="#173a8a")
    _inner_frame(c, "#dfe7fb")


def _diamonds(c):
    """Red: a harlequin of diamonds in two shades with light seams."""
    c.rounded_rect(0, 0, CARD_W, CARD_H, 0, fill="#a3142b")
    w, h = 20, 28
    for row in range(-1, CARD_H // (h // 2) + 2):
        for col in range(-1, CARD_W // w + 2):
            cx = col * w + (w / 2 if row % 2 else 0)
            cy = row * h / 2
            shade = "#c42a40" if row % 2 == 0 else "#86101f"
            c.polygon([(cx, cy - h / 2), (cx + w / 2, cy), (cx, cy + h / 2), (cx - w / 2, cy)],
                      fill=shade, outline="#f0b8bf", width=0.8)
    c.polygon([(100, 96), (138, 150), (100, 204), (62, 150)], fill="#86101f",
              outline="#f6d9dc", width=2.0)
    c.polygon([(100, 112), (126, 150), (100, 188), (74, 150)], fill="#c42a40",
              outline="#f6d9dc", width=1.0)
    _inner_frame(c, "#f6d9dc")


def _scales(c):
    """Green: overlapping fish scales, each with a lighter rim."""
    c.rounded_rect(0, 0, CARD_W, CARD_H, 0, fill="#145a30")
    r = 12
    for row in range(-1, CARD_H // (r // 2 + 1) + 3):
        y = row * r * 0.62
        for col in range(-1, CARD_W // (2 * r) + 2):
            x = col * 2 * r + (r if row % 2 else 0)
            c.circle(x, y, r, fill="#1f7a43", outline="#6cc08a", width=1.1)
            c.circle(x, y - 3, r * 0.45, fill="#2a8c51")
    c.circle(100, 150, 38, fill="#145a30", outline="#e6f4ea", width=2.2)
    for k in range(12):
        a = math.radians(k * 30)
        c.ellipse(100 + 22 * math.cos(a), 150 + 22 * math.sin(a), 6, 6, fill="#6cc08a")
    c.circle(100, 150, 11, fill="#e6f4ea")
    _inner_frame(c, "#e6f4ea")


def _royal(c):
    """Purple and gold: a gold grid of small diamonds, double frame and a star medallion."""
    gold, light = "#d9b350", "#f3dd94"
    c.rounded_rect(0, 0, CARD_W, CARD_H, 0, fill="#4a1c6e")
    for y in range(0, CARD_H + 16, 16):
        for x in range(0, CARD_W + 16, 16):
            ox = 8 if (y // 16) % 2 else 0
            c.polygon(regular_polygon(x + ox, y, 2.6, 4), fill=gold)
    _inner_frame(c, gold, gap=6, width=2.0)
    _inner_frame(c, light, gap=10, width=0.9)
    c.circle(100, 150, 44, fill="#3a1358", outline=gold, width=2.4)
    c.circle(100, 150, 38, outline=light, width=0.9)
    c.polygon(star_points(100, 150, 32, 14, 8, turn=-90 + 22.5), fill=gold)
    c.polygon(star_points(100, 150, 22, 10, 8), fill=light)
    c.circle(100, 150, 6, fill="#4a1c6e")
    for x, y in ((36, 40), (164, 40), (36, 260), (164, 260)):
        c.polygon([(x, y - 10), (x + 7, y), (x, y + 10), (x - 7, y)], fill=gold)


PATTERNS = [_lattice, _diamonds, _scales, _royal]


def card_back(index):
    """Back number `index` (1..4)."""
    card = Canvas(CARD_W, CARD_H)
    blank_card(card)
    pattern = Canvas(CARD_W, CARD_H)
    PATTERNS[index - 1](pattern)
    card.img.paste(pattern.img, (0, 0), _panel_mask(card.ss))
    card.rounded_rect(INSET, INSET, CARD_W - INSET, CARD_H - INSET, PANEL_RADIUS,
                      outline="#00000040", width=0.8)
    return card.result()


def back_frames():
    for i in range(1, len(PATTERNS) + 1):
        yield f"ura{i}.png", card_back(i)

