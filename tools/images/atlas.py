"""Packs named frames onto one sheet and writes the sheet's XML property list.

Frames stay unrotated and keep PADDING pixels of transparent space around each, so a sprite
drawn with linear filtering never picks up a neighbour's edge.
"""

from xml.sax.saxutils import escape

from PIL import Image

PADDING = 2


def pack(frames, max_width):
    """Shelf packing in the given order; returns (sheet, {name: (x, y, w, h)}).

    `frames` is a list of (name, RGBA picture). Each shelf is as tall as its tallest frame; a
    frame that does not fit the current shelf's width starts a new shelf.
    """
    rects = {}
    x = y = PADDING
    shelf_h = 0
    used_w = 0
    for name, img in frames:
        w, h = img.size
        if w + 2 * PADDING > max_width:
            raise ValueError(f"frame {name} ({w} x {h}) is wider than the sheet ({max_width})")
        if name in rects:
            raise ValueError(f"frame {name} appears twice")
        if x + w + PADDING > max_width:
            x, y = PADDING, y + shelf_h + PADDING
            shelf_h = 0
        rects[name] = (x, y, w, h)
        x += w + PADDING
        shelf_h = max(shelf_h, h)
        used_w = max(used_w, x)
    sheet = Image.new("RGBA", (used_w, y + shelf_h + PADDING), (0, 0, 0, 0))
    for name, img in frames:
        fx, fy, _, _ = rects[name]
        sheet.paste(img, (fx, fy))
    return sheet, rects


def plist_text(texture_name, sheet_size, rects):
    """The property list of a sheet, in the one shape the engine's atlas reader takes."""
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
        "    <key>frames</key>",
        "    <dict>",
    ]
    for name, (x, y, w, h) in rects.items():
        out += [
            f"        <key>{escape(name)}</key>",
            "        <dict>",
            "            <key>frame</key>",
            f"            <string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
            "            <key>offset</key>",
            "            <string>{0,0}</string>",
            "            <key>rotated</key>",
            "            <false/>",
            "            <key>sourceColorRect</key>",
            f"            <string>{{{{0,0}},{{{w},{h}}}}}</string>",
            "            <key>sourceSize</key>",
            f"            <string>{{{w},{h}}}</string>",
            "        </dict>",
        ]
    out += [
        "    </dict>",
        "    <key>metadata</key>",
        "    <dict>",
        "        <key>format</key>",
        "        <integer>2</integer>",
        "        <key>size</key>",
        f"        <string>{{{sheet_size[0]},{sheet_size[1]}}}</string>",
        "        <key>textureFileName</key>",
        f"        <string>{escape(texture_name)}</string>",
        "    </dict>",
        "</dict>",
        "</plist>",
        "",
    ]
    return "\n".join(out)
