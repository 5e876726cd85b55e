"""Builds the game's three font files from Debian's font packages.

  make_fonts.py truetype SRC.otf DST.ttf
      Converts a CFF-flavoured OpenType font to TrueType outlines (quadratic curves within one
      font unit of the cubic originals), so that a file named .ttf holds what its name says.
  make_fonts.py cjk-subset SRC.ttc POSTSCRIPT_NAME DST.otf TEXT_FILE...
      Takes the face named POSTSCRIPT_NAME out of a font collection and keeps only the glyphs
      for ASCII, Latin-1, common punctuation, kana and every character of the text files. The
      full simplified-Chinese face is 16 MB; the game shows only the texts of its language files.

Outputs are byte-for-byte repeatable: the font's own timestamps are kept.
"""

import sys

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable

import localized

# Largest distance, in font units, of a quadratic curve from the cubic it replaces.
MAX_CURVE_ERROR = 1.0

# Ranges kept besides the texts, so that numbers, times and punctuation always render.
BASE_RANGES = (
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1 letters and signs
    (0x2010, 0x2027),  # dashes, quotes, ellipsis
    (0x2030, 0x203A),
    (0x3000, 0x303F),  # CJK punctuation
    (0x3040, 0x30FF),  # hiragana and katakana
    (0xFF01, 0xFF5E),  # full-width forms
)


def to_truetype(src, dst):
    font = TTFont(src, recalcTimestamp=False)
    if "glyf" in font:
        font.save(dst)
        return
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        # TrueType contours run clockwise, CFF ones anticlockwise.
        glyph_set[name].draw(Cu2QuPen(pen, MAX_CURVE_ERROR, reverse_direction=True))
        glyphs[name] = pen.glyph()

    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = glyphs
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    del font["CFF "]
    if "VORG" in font:  # vertical origins come from glyf bounds in TrueType fonts
        del font["VORG"]

    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements",
                  "maxComponentDepth"):
        setattr(maxp, field, 0)
    font["head"].glyphDataFormat = 0
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(dst)


def cjk_subset(src, postscript_name, dst, text_files):
    collection = TTCollection(src, lazy=True, recalcTimestamp=False)
    faces = [f for f in collection.fonts if f["name"].getDebugName(6) == postscript_name]
    if not faces:
        names = ", ".join(str(f["name"].getDebugName(6)) for f in collection.fonts)
        sys.exit(f"make_fonts: no face {postscript_name} in {src} (it has {names})")
    font = faces[0]

    text = "".join(chr(c) for lo, hi in BASE_RANGES for c in range(lo, hi + 1))
    for path in text_files:
        table, _, _ = localized.load(path)
        text += "".join(table.values())

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    font.recalcTimestamp = False
    font.save(dst)


def main(argv):
    if len(argv) == 3 and argv[0] == "truetype":
        to_truetype(argv[1], argv[2])
    elif len(argv) >= 4 and argv[0] == "cjk-subset":
        cjk_subset(argv[1], argv[2], argv[3], argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
