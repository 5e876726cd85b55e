"""The four suit symbols as vector outlines, drawn at any size and either way up.

Each shape lives in a unit box (x to the right, y downwards, height 1) centred on (0, 0), as a
list of polygons and circles; `draw_suit` scales, turns and fills them on a canvas.
"""

import math

from canvas import bezier

# Suit order and letters of the card atlas: 0 diamond, 1 club, 2 heart, 3 spade.
LETTERS = "dchs"
RED = "#c8102e"
BLACK = "#1a1a1a"


def suit_colour(suit):
    return RED if suit % 2 == 0 else BLACK


def _heart(steps=120):
    """Classic heart curve, normalised to height 1 and centred; the point is at the bottom."""
    raw = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        raw.append((x, y))
    ys = [p[1] for p in raw]
    top, bottom = min(ys), max(ys)
    scale = 1.0 / (bottom - top)
    mid = (top + bottom) / 2
    return [(x * scale, (y - mid) * scale) for x, y in raw]


def _stem(top_y, bottom_y, half_top, half_bottom):
    """A flared stem: concave sides that widen towards the base."""
    left = bezier((-half_top, top_y), (-half_top, bottom_y - 0.05), (-half_bottom, bottom_y))
    right = bezier((half_bottom, bottom_y), (half_top, bottom_y - 0.05), (half_top, top_y))
    return left + right


def _diamond():
    # Slightly concave sides read as a playing-card diamond rather than a square on its corner.
    top, right, bottom, left = (0, -0.5), (0.4, 0), (0, 0.5), (-0.4, 0)
    pts = []
    for a, b in ((top, right), (right, bottom), (bottom, left), (left, top)):
        ctrl = ((a[0] + b[0]) * 0.5 * 0.82, (a[1] + b[1]) * 0.5 * 0.82)
        pts += bezier(a, ctrl, b, steps=20)[:-1]
    return {"polygons": [pts], "circles": []}


def _heart_shape():
    return {"polygons": [[(x * 0.92, y) for x, y in _heart()]], "circles": []}


def _spade():
    # An upside-down heart over a flared stem; the blade takes the upper 80 %.
    blade = [(x * 0.9, -y * 0.8 - 0.1) for x, y in _heart()]
    return {"polygons": [blade, _stem(0.12, 0.5, 0.035, 0.2)], "circles": []}


def _club():
    r = 0.215
    circles = [(0.0, -0.5 + r), (-0.235, -0.02), (0.235, -0.02)]
    filler = [(0.0, -0.25), (-0.2, 0.02), (0.2, 0.02)]
    return {
        "polygons": [filler, _stem(0.0, 0.5, 0.04, 0.2)],
        "circles": [(x, y, r) for x, y in circles],
    }


SHAPES = {0: _diamond(), 1: _club(), 2: _heart_shape(), 3: _spade()}

# Width of each symbol for a height of 1, measured from the shapes above (for layout).
WIDTH = {0: 0.8, 1: 0.9, 2: 0.92, 3: 0.9}


def draw_suit(canvas, suit, cx, cy, height, colour=None, upside_down=False):
    """Fills suit `suit` (0..3) centred on (cx, cy), `height` final pixels tall."""
    colour = colour or suit_colour(suit)
    shape = SHAPES[suit]
    sign = -1.0 if upside_down else 1.0

    def place(x, y):
        return (cx + sign * x * height, cy + sign * y * height)

    for poly in shape["polygons"]:
        canvas.polygon([place(x, y) for x, y in poly], fill=colour)
    for x, y, r in shape["circles"]:
        px, py = place(x, y)
        canvas.circle(px, py, r * height, fill=colour)
