"""Frames of the menu atlas: the six bar buttons, normal and pressed, and the check mark.

A button is 100 x 100. The game writes the button's label in its lower 30 pixels (at (50, 4)
from the bottom edge), so each icon keeps to the upper part, centred near y = 36 from the top.
Icons are white with a soft shadow so they read on every table background and on the dark
panel; the pressed form is greyer, sits 2 pixels lower and has a dark inset behind it.
"""

import math

from PIL import Image

from canvas import Canvas, bezier

BUTTON = 100
ICON_CY = 36

# (image base name, what the icon shows); the frames are "<base>.png" and "<base>2.png".
BUTTONS = [
    ("menu_up", "menu"),
    ("newgame", "new game"),
    ("difficuly", "themes"),
    ("score", "statistics"),
    ("setting", "settings"),
    ("undo", "undo"),
]

CLEAR = (0, 0, 0, 0)


def _hamburger(c, ink):
    for y in (ICON_CY - 15, ICON_CY, ICON_CY + 15):
        c.line([(28, y), (72, y)], ink, 7)


def _undo(c, ink):
    c.line(bezier((70, 56), (78, 20), (44, 22)), ink, 7)
    c.polygon([(26, 22), (44, 9), (44, 35)], fill=ink)


def _card_layer(c, ink, angle, cx, suit_colour, filled):
    layer = c.layer()
    x0, y0 = cx - 14, ICON_CY - 21
    if filled:
        layer.rounded_rect(x0, y0, x0 + 28, y0 + 42, 4, fill=ink)
        # A heart on the front card; its colour dims with the pressed ink.
        layer.circle(cx - 4.5, ICON_CY - 3, 5.2, fill=suit_colour)
        layer.circle(cx + 4.5, ICON_CY - 3, 5.2, fill=suit_colour)
        layer.polygon([(cx - 9.6, ICON_CY - 1), (cx + 9.6, ICON_CY - 1), (cx, ICON_CY + 10)],
                      fill=suit_colour)
    else:
        layer.rounded_rect(x0, y0, x0 + 28, y0 + 42, 4, fill=(0, 0, 0, 90), outline=ink,
                           width=3.5)
    ss = c.ss
    layer.img = layer.img.rotate(angle, resample=Image.Resampling.BICUBIC,
                                 center=(cx * ss, ICON_CY * ss))
    c.merge(layer)


def _new_game(c, ink):
    red = (200, 16, 46, ink[3]) if ink[0] > 200 else (140, 40, 50, ink[3])
    _card_layer(c, ink, 16, 41, red, filled=False)
    _card_layer(c, ink, -10, 58, red, filled=True)


def _palette(c, ink):
    blob = bezier((50, 14), (84, 12), (78, 44)) + bezier((78, 44), (74, 60), (54, 58)) + \
        bezier((54, 58), (44, 56), (46, 48)) + bezier((46, 48), (48, 40), (36, 44)) + \
        bezier((36, 44), (20, 50), (22, 34)) + bezier((22, 34), (24, 16), (50, 14))
    c.polygon(blob, fill=ink)
    c.circle(60, 46, 4.5, fill=CLEAR)
    dim = ink[0] < 200
    paints = ["#e23b3b", "#f2c230", "#2f9e44", "#2d6cdf"]
    for (x, y), colour in zip(((34, 31), (46, 23), (60, 24), (69, 34)), paints):
        c.circle(x, y, 5.2, fill=colour if not dim else _dimmed(colour))


def _dimmed(colour):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return (int(r * 0.6), int(g * 0.6), int(b * 0.6), 255)


def _trophy(c, ink):
    cup = [(31, 12), (69, 12)] + bezier((69, 12), (69, 42), (50, 46)) + \
        bezier((50, 46), (31, 42), (31, 12))
    c.polygon(cup, fill=ink)
    c.arc(31, 24, 9, 90, 270, ink, 4)
    c.arc(69, 24, 9, 270, 450, ink, 4)
    c.rounded_rect(46, 45, 54, 54, 1, fill=ink)
    c.rounded_rect(36, 53, 64, 61, 2.5, fill=ink)
    star = []
    for i in range(10):
        r = 8.5 if i % 2 == 0 else 3.6
        a = math.radians(-90 + i * 36)
        star.append((50 + r * math.cos(a), 27 + r * math.sin(a)))
    c.polygon(star, fill=CLEAR)


def _gear(c, ink):
    teeth = []
    n = 8
    for i in range(n * 4):
        a = math.radians(i * 360 / (n * 4) - 90 + 360 / (n * 8))
        r = 26 if (i % 4) in (1, 2) else 19
        teeth.append((50 + r * math.cos(a), ICON_CY + r * math.sin(a)))
    c.polygon(teeth, fill=ink)
    c.circle(50, ICON_CY, 8.5, fill=CLEAR)


ICONS = {
    "menu_up": _hamburger,
    "newgame": _new_game,
    "difficuly": _palette,
    "score": _trophy,
    "setting": _gear,
    "undo": _undo,
}


def button(base, pressed):
    """The 100 x 100 frame of button `base`, normal or pressed."""
    ink = (150, 154, 160, 255) if pressed else (255, 255, 255, 255)
    dy = 2 if pressed else 0
    out = Canvas(BUTTON, BUTTON)
    if pressed:
        out.circle(50, ICON_CY + 1, 35, fill=(0, 0, 0, 80))
        out.circle(50, ICON_CY + 2, 33, fill=(0, 0, 0, 40))
    icon = Canvas(BUTTON, BUTTON)
    ICONS[base](icon, ink)
    if dy:
        shifted = Image.new("RGBA", icon.img.size, CLEAR)
        shifted.paste(icon.img, (0, dy * icon.ss))
        icon.img = shifted
    shadow = Canvas(BUTTON, BUTTON)
    alpha = icon.img.getchannel("A").point(lambda a: int(a * 0.5))
    shadow.img = Image.new("RGBA", icon.img.size, (0, 0, 0, 255))
    shadow.img.putalpha(alpha)
    offset = Image.new("RGBA", icon.img.size, CLEAR)
    offset.paste(shadow.img, (0, int(1.5 * icon.ss)))
    shadow.img = offset
    out.merge(shadow, blur=1.6)
    out.merge(icon)
    return out.result()


def checkmark():
    """36 x 36: a white tick on a green disc (shown at full or faint opacity for on / off)."""
    c = Canvas(36, 36)
    c.circle(18, 18, 17, fill="#2f9e44", outline="#ffffff", width=1.6)
    c.line([(10, 18.5), (15.5, 24), (26, 12)], "#ffffff", 4)
    return c.result()


def menu_frames():
    for base, _ in BUTTONS:
        yield f"{base}.png", button(base, False)
        yield f"{base}2.png", button(base, True)
    yield "checkmark.png", checkmark()

