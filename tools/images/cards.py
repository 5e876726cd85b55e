"""Card faces of the card atlas: the white card, corner indices, pip layouts and court cards."""

import courts
from canvas import Canvas
from suits import LETTERS, draw_suit, suit_colour

CARD_W, CARD_H = 200, 300
CORNER_RADIUS = 14
BORDER = "#8a8a8a"

RANKS = {1: "A", 11: "J", 12: "Q", 13: "K"}

# Pip centres for 2..10 (final pixels). Pips below the middle row are drawn upside down,
# as on a printed card.
_L, _M, _R = 61, 100, 139
_TOP, _MID, _BOTTOM = 66, 150, 234
_ROW4 = (66, 122, 178, 234)
PIPS = {
    2: [(_M, _TOP), (_M, _BOTTOM)],
    3: [(_M, _TOP), (_M, _MID), (_M, _BOTTOM)],
    4: [(_L, _TOP), (_R, _TOP), (_L, _BOTTOM), (_R, _BOTTOM)],
    5: [(_L, _TOP), (_R, _TOP), (_M, _MID), (_L, _BOTTOM), (_R, _BOTTOM)],
    6: [(_L, _TOP), (_R, _TOP), (_L, _MID), (_R, _MID), (_L, _BOTTOM), (_R, _BOTTOM)],
    7: [(_L, _TOP), (_R, _TOP), (_M, 108), (_L, _MID), (_R, _MID), (_L, _BOTTOM),
        (_R, _BOTTOM)],
    8: [(_L, _TOP), (_R, _TOP), (_M, 108), (_L, _MID), (_R, _MID), (_M, 192),
        (_L, _BOTTOM), (_R, _BOTTOM)],
    9: [(x, y) for y in _ROW4 for x in (_L, _R)] + [(_M, _MID)],
    10: [(x, y) for y in _ROW4 for x in (_L, _R)] + [(_M, 94), (_M, 206)],
}
PIP_HEIGHT = 41


def rank_text(val):
    return RANKS.get(val, str(val))


def blank_card(canvas, fill="#ffffff", border=BORDER):
    """The white rounded card with its thin border, filling the whole frame."""
    canvas.rounded_rect(0.5, 0.5, CARD_W - 0.5, CARD_H - 0.5, CORNER_RADIUS, fill=fill,
                        outline=border, width=1.6)


def _corner_index(canvas, suit, val):
    """Rank and small suit at the top-left; the canvas draws the same turned at bottom-right."""
    colour = suit_colour(suit)
    text = rank_text(val)
    squeeze = 0.74 if len(text) > 1 else 1.0
    canvas.text(21, 9, text, "serif-bold", 36, colour, anchor="mt", squeeze=squeeze)
    draw_suit(canvas, suit, 21, 58, 24)


def _pips(canvas, suit, val):
    for x, y in PIPS[val]:
        draw_suit(canvas, suit, x, y, PIP_HEIGHT, upside_down=y > _MID)


def _ace(canvas, suit):
    if suit == 3:
        # The ace of spades carries the larger, ornamented pip of a printed deck.
        canvas.circle(100, 150, 62, outline="#1a1a1a", width=1.4)
        canvas.circle(100, 150, 57, outline="#b08a2e", width=1.0)
        draw_suit(canvas, suit, 100, 150, 96)
    else:
        draw_suit(canvas, suit, 100, 150, 96 if suit != 0 else 104)


def card_face(suit, val):
    """The 200 x 300 face of a playing card (suit 0..3, val 1..13)."""
    c = Canvas(CARD_W, CARD_H)
    blank_card(c)
    if val == 1:
        _ace(c, suit)
    elif val <= 10:
        _pips(c, suit, val)
    else:
        c.paste(courts.court_picture(suit, val, c.ss), courts.FRAME_X, courts.FRAME_Y)
    for turned in (False, True):
        c.turned = turned
        _corner_index(c, suit, val)
    c.turned = False
    return c.result()


def face_frames():
    """(frame name, picture) for the 52 faces, d1.png .. s13.png."""
    for suit, letter in enumerate(LETTERS):
        for val in range(1, 14):
            yield f"{letter}{val}.png", card_face(suit, val)


def empty_frame():
    """The placeholder frame: a white outline with a faint fill.

    The table shows it at opacity 80 (pile frames), 14 (the stock's tap area) and 180 (the deck
    button), so the outline carries full alpha and the fill stays light.
    """
    c = Canvas(CARD_W, CARD_H)
    c.rounded_rect(3, 3, CARD_W - 3, CARD_H - 3, CORNER_RADIUS - 2, fill=(255, 255, 255, 80),
                   outline="#ffffff", width=5)
    c.rounded_rect(12, 12, CARD_W - 12, CARD_H - 12, CORNER_RADIUS - 6,
                   outline=(255, 255, 255, 150), width=1.5)
    return c.result()


def homecell_frame():
    """The foundation mark: the placeholder outline with an ace and the four suits in it."""
    c = Canvas(CARD_W, CARD_H)
    c.rounded_rect(3, 3, CARD_W - 3, CARD_H - 3, CORNER_RADIUS - 2, fill=(255, 255, 255, 80),
                   outline="#ffffff", width=5)
    c.text(100, 136, "A", "serif-bold", 110, (255, 255, 255, 210))
    for i, suit in enumerate(range(4)):
        x = 40 + i * 40
        draw_suit(c, suit, x, 236, 26, colour=(255, 255, 255, 210))
    return c.result()

