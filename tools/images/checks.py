"""Reads back what the generator wrote and reports every way it falls short of what the game
loads: a missing file, a frame absent from its atlas or of the wrong size, a sheet that does not
match its property list, frames that overlap or lie off the sheet, a blank frame.

The expectations are written out here from the names the game uses, not taken from the
drawing code, so a drawing module that forgets a frame is caught.
"""

import os
import plistlib
import re

from PIL import Image

SUIT_LETTERS = "dchs"
MENU_BASES = ["menu_up", "newgame", "difficuly", "score", "setting", "undo"]

CARD_SHEET = "cards-compressor.png"
MENU_SHEET = "menu.png"

# The half-size set: every picture of the full set at half its width and height, in this
# sub-folder of the output.
HALF_DIR = "sd"
# (sub-folder, divisor of every size) of each set.
SETS = (("", 1), (HALF_DIR, 2))


def _sized(table, divisor):
    return {name: (w // divisor, h // divisor, *rest) for name, (w, h, *rest) in table.items()}


def card_frames(divisor=1):
    frames = {f"{s}{v}.png": (200, 300) for s in SUIT_LETTERS for v in range(1, 14)}
    frames.update({f"ura{i}.png": (200, 300) for i in range(1, 5)})
    frames["dummy.png"] = (200, 300)
    frames["homecell.png"] = (200, 300)
    return _sized(frames, divisor)


def menu_frames(divisor=1):
    frames = {}
    for base in MENU_BASES:
        frames[f"{base}.png"] = (100, 100)
        frames[f"{base}2.png"] = (100, 100)
    frames["checkmark.png"] = (36, 36)
    return _sized(frames, divisor)


def single_images(divisor=1):
    """File name -> (width, height, PIL mode) of every image that is not an atlas."""
    images = {f"nbg{i}-compressor.jpg": (852, 1136, "RGB") for i in range(1, 5)}
    images.update({f"s_nbg{i}.png": (66, 88, "RGBA") for i in range(1, 5)})
    images.update({
        "timeico.png": (64, 64, "RGBA"),
        "moveico.png": (64, 64, "RGBA"),
        "circle.png": (200, 300, "RGBA"),
        "window256white.png": (256, 256, "RGBA"),
        "cellbg.png": (256, 64, "RGBA"),
        "starico.png": (64, 64, "RGBA"),
        "freecell_icon.png": (96, 96, "RGBA"),
        "spider_icon.png": (96, 96, "RGBA"),
        "particle_soft.png": (64, 64, "RGBA"),
    })
    return _sized(images, divisor)


def all_outputs():
    names = set()
    for folder, _ in SETS:
        prefix = folder + "/" if folder else ""
        one_set = set(single_images())
        one_set.update({"cards-compressor.plist", CARD_SHEET, "menu.plist", MENU_SHEET})
        names.update(prefix + name for name in one_set)
    return names


_RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")
_SIZE = re.compile(r"^\{(\d+),(\d+)\}$")


def _rect(text):
    m = _RECT.match(text or "")
    return tuple(int(g) for g in m.groups()) if m else None


def _size(text):
    m = _SIZE.match(text or "")
    return tuple(int(g) for g in m.groups()) if m else None


def check_atlas(folder, plist_name, sheet_name, expected, padding):
    """Problems with one atlas, as readable sentences; empty when it is sound."""
    problems = []
    path = os.path.join(folder, plist_name)
    try:
        with open(path, "rb") as f:
            data = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError) as e:
        return [f"{plist_name}: cannot read it as a property list ({e})"]
    if not isinstance(data, dict) or not isinstance(data.get("frames"), dict) \
            or not isinstance(data.get("metadata"), dict):
        return [f"{plist_name}: the root must be a dict with a 'frames' and a 'metadata' dict"]
    meta = data["metadata"]
    if meta.get("format") != 2:
        problems.append(f"{plist_name}: metadata format is {meta.get('format')!r}, not 2")
    if meta.get("textureFileName") != sheet_name:
        problems.append(f"{plist_name}: textureFileName is {meta.get('textureFileName')!r}, "
                        f"not {sheet_name!r}")
    try:
        with Image.open(os.path.join(folder, sheet_name)) as im:
            sheet = im.convert("RGBA")
    except OSError as e:
        return problems + [f"{sheet_name}: cannot open the sheet ({e})"]
    if _size(meta.get("size")) != sheet.size:
        problems.append(f"{plist_name}: metadata size {meta.get('size')!r} but {sheet_name} is "
                        f"{sheet.size[0]} x {sheet.size[1]}")

    frames = data["frames"]
    for name in sorted(set(expected) - set(frames)):
        problems.append(f"{plist_name}: frame {name} is missing")
    for name in sorted(set(frames) - set(expected)):
        problems.append(f"{plist_name}: unexpected frame {name}")

    placed = []
    for name in sorted(set(expected) & set(frames)):
        entry = frames[name]
        w, h = expected[name]
        rect = _rect(entry.get("frame"))
        if rect is None:
            problems.append(f"{plist_name}: {name} has no readable 'frame' rectangle")
            continue
        x, y, fw, fh = rect
        if (fw, fh) != (w, h):
            problems.append(f"{plist_name}: {name} is {fw} x {fh}, expected {w} x {h}")
        if entry.get("rotated") is not False:
            problems.append(f"{plist_name}: {name} must be stored unrotated")
        if entry.get("offset") != "{0,0}":
            problems.append(f"{plist_name}: {name} offset is {entry.get('offset')!r}")
        if _rect(entry.get("sourceColorRect")) != (0, 0, fw, fh):
            problems.append(f"{plist_name}: {name} sourceColorRect is "
                            f"{entry.get('sourceColorRect')!r}")
        if _size(entry.get("sourceSize")) != (fw, fh):
            problems.append(f"{plist_name}: {name} sourceSize is {entry.get('sourceSize')!r}")
        if x < 0 or y < 0 or x + fw > sheet.width or y + fh > sheet.height:
            problems.append(f"{plist_name}: {name} at {rect} lies outside the sheet")
            continue
        if sheet.crop((x, y, x + fw, y + fh)).getchannel("A").getextrema()[1] == 0:
            problems.append(f"{plist_name}: {name} is blank on the sheet")
        placed.append((name, x, y, fw, fh))

    # Frames must keep `padding` clear pixels between them.
    for i, (a, ax, ay, aw, ah) in enumerate(placed):
        for b, bx, by, bw, bh in placed[i + 1:]:
            if ax < bx + bw + padding and bx < ax + aw + padding and \
                    ay < by + bh + padding and by < ay + ah + padding:
                problems.append(f"{plist_name}: {a} and {b} are closer than {padding} px")
    return problems


def check_images(folder, divisor=1):
    problems = []
    for name, (w, h, mode) in sorted(single_images(divisor).items()):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            problems.append(f"{name}: missing")
            continue
        try:
            with Image.open(path) as im:
                im.load()
                if im.size != (w, h):
                    problems.append(f"{name}: {im.size[0]} x {im.size[1]}, expected {w} x {h}")
                if im.mode != mode:
                    problems.append(f"{name}: mode {im.mode}, expected {mode}")
                if mode == "RGBA" and im.getchannel("A").getextrema()[1] == 0:
                    problems.append(f"{name}: fully transparent")
        except OSError as e:
            problems.append(f"{name}: cannot be opened ({e})")
    return problems


def check_all(folder, padding):
    problems = []
    for sub, divisor in SETS:
        where = os.path.join(folder, sub) if sub else folder
        found = (check_atlas(where, "cards-compressor.plist", CARD_SHEET, card_frames(divisor),
                             padding)
                 + check_atlas(where, "menu.plist", MENU_SHEET, menu_frames(divisor), padding)
                 + check_images(where, divisor))
        problems += [f"{sub}/{p}" if sub else p for p in found]
    return problems
