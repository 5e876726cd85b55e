"""The TrueType faces drawn text on pictures uses, loaded from the folder the build names."""

import os

from PIL import ImageFont

# Debian's fonts-dejavu-core; the build passes its folder and checks the files exist.
FILES = {
    "bold": "DejaVuSans-Bold.ttf",
    "serif-bold": "DejaVuSerif-Bold.ttf",
}

_folder = None
_cache = {}


def configure(folder):
    """Remembers the font folder; returns the names of files that are missing there."""
    global _folder
    _folder = folder
    return [f for f in FILES.values() if not os.path.isfile(os.path.join(folder, f))]


def get(face, size):
    key = (face, int(size))
    if key not in _cache:
        _cache[key] = ImageFont.truetype(os.path.join(_folder, FILES[face]), int(size))
    return _cache[key]
