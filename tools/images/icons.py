"""Single images: HUD icons, the empty-stock marker, popup panels, result bars, the star, the
other games' app icons and the soft particle."""

import math

import numpy as np
from PIL import Image, ImageDraw

import cards
from canvas import Canvas, bezier, star_points
from suits import draw_suit

WHITE = (255, 255, 255, 255)


def time_icon():
    """64 x 64 clock, white on clear; the HUD scales it to 31 high at opacity 220."""
    c = Canvas(64, 64)
    c.circle(32, 32, 28, outline=WHITE, width=6)
    for k in range(12):
        a = math.radians(k * 30)
        r0 = 18 if k % 3 == 0 else 20
        c.line([(32 + r0 * math.cos(a), 32 + r0 * math.sin(a)),
                (32 + 22 * math.cos(a), 32 + 22 * math.sin(a))], WHITE, 2.6 if k % 3 == 0 else 1.8)
    c.line([(32, 32), (32, 14)], WHITE, 4.5)
    c.line([(32, 32), (45, 39)], WHITE, 4.5)
    c.circle(32, 32, 4, fill=WHITE)
    return c.result()


def move_icon():
    """64 x 64: a card with an arrow sweeping off it, white on clear (the move counter)."""
    c = Canvas(64, 64)
    layer = c.layer()
    layer.rounded_rect(5, 18, 37, 62, 5, fill=WHITE)
    layer.img = layer.img.rotate(8, resample=Image.Resampling.BICUBIC,
                                 center=(21 * c.ss, 40 * c.ss))
    c.merge(layer)
    draw_suit(c, 2, 21, 40, 18, colour=(0, 0, 0, 0))
    c.line(bezier((28, 14), (42, 0), (52, 18)), WHITE, 6.5)
    c.polygon([(63, 30), (42, 24), (58, 10)], fill=WHITE)
    return c.result()


def empty_stock_marker():
    """Card-sized (200 x 300) ring arrow, light on clear: drawn additively over the stock's place.

    The scene scales it like a card and lets the stock's cards cover it, so it shows only when
    the stock is empty and the waste can be turned back.
    """
    c = Canvas(cards.CARD_W, cards.CARD_H)
    ink = (210, 210, 210, 170)
    cx, cy, r = 100, 150, 50
    c.arc(cx, cy, r, -60, 230, ink, 12)
    # Arrowhead at the arc's end (-60 degrees), pointing along the turn.
    a = math.radians(-60)
    tip = (cx + r * math.cos(a), cy + r * math.sin(a))
    tangent = (math.cos(a + math.pi / 2), math.sin(a + math.pi / 2))
    normal = (math.cos(a), math.sin(a))
    head = [
        (tip[0] - tangent[0] * 22, tip[1] - tangent[1] * 22),
        (tip[0] + normal[0] * 20 + tangent[0] * 6, tip[1] + normal[1] * 20 + tangent[1] * 6),
        (tip[0] - normal[0] * 20 + tangent[0] * 6, tip[1] - normal[1] * 20 + tangent[1] * 6),
    ]
    c.polygon(head, fill=ink)
    return c.result()


def window_panel():
    """256 x 256 white rounded panel; its corners stay inside the outer 64 pixels, so the
    centre (64, 64, 128, 128) stretches cleanly. The game tints and fades it."""
    c = Canvas(256, 256)
    c.rounded_rect(1, 1, 255, 255, 44, fill=WHITE)
    return c.result()


def cell_bar():
    """256 x 64 soft grey bar of the result board, drawn additively over the table."""
    w, h = 256, 64
    x = np.linspace(0, 1, w, dtype=np.float32)
    y = np.linspace(0, 1, h, dtype=np.float32)
    ends = np.clip(np.minimum(x, 1 - x) / 0.12, 0, 1) ** 1.5
    edges = np.clip(np.minimum(y, 1 - y) / 0.08, 0, 1)
    alpha = (ends[None, :] * edges[:, None] * 255).astype(np.uint8)
    shade = (118 - 26 * y)[:, None] * np.ones((1, w), np.float32)
    rgb = np.repeat(shade[:, :, None], 3, axis=2).astype(np.uint8)
    return Image.fromarray(np.dstack([rgb, alpha]), mode="RGBA")


def star_icon():
    """64 x 64 gold star with a darker rim and a highlight; it turns about its centre."""
    c = Canvas(64, 64)
    c.polygon(star_points(32, 33, 30, 12.5), fill="#b87a0a")
    c.polygon(star_points(32, 33, 26.5, 10.8), fill="#ffc629")
    c.polygon(star_points(32, 31, 14, 6), fill="#ffe58a")
    return c.result()


def _rounded_square(size, top, bottom, radius):
    """A rounded square with a vertical gradient, supersampled canvas for an app icon."""
    c = Canvas(size, size)
    ss = c.ss
    t = np.linspace(0, 1, size * ss, dtype=np.float32)[:, None, None]
    grad = np.asarray(top, np.float32) * (1 - t) + np.asarray(bottom, np.float32) * t
    rgb = np.broadcast_to(grad, (size * ss, size * ss, 3)).astype(np.uint8)
    mask = Image.new("L", (size * ss, size * ss), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, size * ss - 1, size * ss - 1),
                                           radius=radius * ss, fill=255)
    c.img.paste(Image.fromarray(np.ascontiguousarray(rgb), mode="RGB"), (0, 0), mask)
    return c


def _mini_card(c, cx, cy, angle, suit, label):
    layer = c.layer()
    layer.rounded_rect(cx - 13, cy - 19, cx + 13, cy + 19, 3, fill=WHITE, outline="#7a7a7a",
                       width=0.8)
    colour = "#c8102e" if suit % 2 == 0 else "#1a1a1a"
    layer.text(cx - 7, cy - 12, label, "bold", 10, colour)
    draw_suit(layer, suit, cx + 1, cy + 4, 14)
    layer.img = layer.img.rotate(angle, resample=Image.Resampling.BICUBIC,
                                 center=(cx * c.ss, (cy + 30) * c.ss))
    c.merge(layer)


def freecell_icon():
    """96 x 96 app icon: four free cells over a fan of cards, on green."""
    c = _rounded_square(96, (62, 170, 92), (18, 96, 52), 20)
    for i in range(4):
        x = 12 + i * 19
        c.rounded_rect(x, 12, x + 15, 32, 2.5, fill=(255, 255, 255, 50), outline=WHITE,
                       width=1.6)
    c.text(19.5 + 19, 22, "A", "bold", 11, WHITE)
    _mini_card(c, 34, 62, 18, 1, "A")
    _mini_card(c, 48, 58, 0, 2, "A")
    _mini_card(c, 62, 62, -18, 0, "A")
    return c.result()


def spider_icon():
    """96 x 96 app icon: a silver spider hanging on its thread over a spade, on deep purple."""
    c = _rounded_square(96, (88, 52, 150), (34, 16, 70), 20)
    faint = c.layer()
    draw_suit(faint, 3, 48, 60, 56, colour=WHITE)
    c.merge(faint, opacity=0.16)
    silver, dark = "#e7e9f0", "#2a1646"
    c.line([(48, 0), (48, 34)], silver, 1.2, rounded=False)
    for side in (-1, 1):
        for k, (ky, spread, drop) in enumerate(((44, 20, -10), (49, 24, -2), (54, 24, 8),
                                                 (59, 20, 16))):
            knee = (48 + side * spread * 0.7, ky + drop * 0.2 - 8)
            foot = (48 + side * spread * 1.25, ky + drop)
            c.line([(48 + side * 4, ky), knee, foot], silver, 2.4)
    c.ellipse(48, 40, 7, 6.5, fill=silver)
    c.ellipse(48, 57, 11, 13, fill=silver)
    draw_suit(c, 3, 48, 57, 13, colour=dark)
    c.circle(45.5, 38.5, 1.3, fill=dark)
    c.circle(50.5, 38.5, 1.3, fill=dark)
    return c.result()


def particle_soft():
    """64 x 64 white dot whose alpha falls off smoothly to nothing at the edge."""
    n = 64
    y, x = np.mgrid[0:n, 0:n].astype(np.float32)
    r = np.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2)
    alpha = np.exp(-(r / 0.45) ** 2) * np.clip(1 - r, 0, 1) ** 0.5
    a = (alpha / alpha.max() * 255).round().astype(np.uint8)
    rgb = np.full((n, n, 3), 255, np.uint8)
    return Image.fromarray(np.dstack([rgb, a]), mode="RGBA")


def images():
    """(file name, picture) for every single image of this module."""
    yield "timeico.png", time_icon()
    yield "moveico.png", move_icon()
    yield "circle.png", empty_stock_marker()
    yield "window256white.png", window_panel()
    yield "cellbg.png", cell_bar()
    yield "starico.png", star_icon()
    yield "freecell_icon.png", freecell_icon()
    yield "spider_icon.png", spider_icon()
    yield "particle_soft.png", particle_soft()

