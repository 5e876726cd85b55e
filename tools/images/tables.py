"""Table backgrounds "nbg1-compressor.jpg" .. "nbg4-compressor.jpg" and their thumbnails.

The game scales a background to cover the screen from 852 x 1136, so each is drawn at exactly
that size: green, blue and wine-red felts and a wooden table. Every random number comes from a
seeded generator, so a build makes the same bytes every time.
"""

import numpy as np
from PIL import Image, ImageDraw

from canvas import downsample

BG_W, BG_H = 852, 1136
THUMB_W, THUMB_H = 66, 88  # fits the theme row, whose images span 90 points


def _smooth_noise(rng, w, h, cell):
    """Value noise: a coarse random grid upsampled bicubically, in [-1, 1] roughly."""
    gw, gh = max(2, w // cell + 2), max(2, h // cell + 2)
    grid = rng.standard_normal((gh, gw)).astype(np.float32)
    img = Image.fromarray(grid, mode="F").resize((gw * cell, gh * cell), Image.Resampling.BICUBIC)
    return np.asarray(img, dtype=np.float32)[:h, :w]


def _fbm(rng, w, h, cell, octaves=4):
    total = np.zeros((h, w), np.float32)
    amp, norm = 1.0, 0.0
    for _ in range(octaves):
        total += amp * _smooth_noise(rng, w, h, max(1, cell))
        norm += amp
        amp *= 0.5
        cell //= 2
    return total / norm


def _vignette(w, h, strength, power=2.2):
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    dx = (x - w / 2) / (w / 2)
    dy = (y - h / 2) / (h / 2)
    r = np.sqrt(dx * dx * 0.9 + dy * dy * 0.75)
    return 1.0 - strength * np.clip(r, 0, 1.6) ** power


def _felt(seed, base, sheen=0.06):
    rng = np.random.default_rng(seed)
    w, h = BG_W, BG_H
    grain = rng.standard_normal((h, w)).astype(np.float32) * 0.035
    # Short fibres: noise stretched along both diagonals of the weave.
    fibres = _smooth_noise(rng, w, h, 3) * 0.03
    streak = np.asarray(
        Image.fromarray(rng.standard_normal((h, w // 4)).astype(np.float32), mode="F")
        .resize((w, h), Image.Resampling.BILINEAR), dtype=np.float32) * 0.025
    clouds = _fbm(rng, w, h, 256) * sheen
    light = 1.0 + grain + fibres + streak + clouds
    light *= _vignette(w, h, 0.42)
    # A soft pool of light just above the middle, where the tableau lies.
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    pool = np.exp(-(((x - w / 2) / (w * 0.55)) ** 2 + ((y - h * 0.42) / (h * 0.45)) ** 2))
    light *= 0.92 + 0.16 * pool
    rgb = np.asarray(base, np.float32)[None, None, :] * light[:, :, None]
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), mode="RGB")


def _stretched_noise(rng, w, h, across, along):
    """Noise that changes every `across` pixels in x and every `along` pixels in y."""
    grid = rng.standard_normal((h // along + 2, w // across + 2)).astype(np.float32)
    img = Image.fromarray(grid, mode="F").resize(
        ((w // across + 2) * across, (h // along + 2) * along), Image.Resampling.BICUBIC)
    return np.asarray(img, dtype=np.float32)[:h, :w]


def _wood(seed):
    rng = np.random.default_rng(seed)
    w, h = BG_W, BG_H
    planks = 6
    pw = w / planks
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    index = np.minimum((x // pw).astype(np.int32), planks - 1)
    local = x - index * pw
    # Grain runs along the plank: fine lines that wander slowly, and long fibre streaks.
    wander = _stretched_noise(rng, w, h, 90, 260) * 0.45 + _stretched_noise(rng, w, h, 40, 90) * 0.12
    phase = rng.uniform(0, 10, planks).astype(np.float32)[index]
    freq = rng.uniform(16, 24, planks).astype(np.float32)[index]
    rings = np.sin(2 * np.pi * (local / pw * freq + wander * 2.0 + phase))
    lines = np.clip(rings, 0, 1) ** 3
    fibres = _stretched_noise(rng, w, h, 2, 60) * 0.06 + _stretched_noise(rng, w, h, 6, 200) * 0.07
    tone = rng.uniform(-0.06, 0.06, planks).astype(np.float32)[index]
    light = np.asarray([170, 112, 64], np.float32)
    dark = np.asarray([96, 56, 28], np.float32)
    t = np.clip(0.72 - 0.4 * lines + fibres + _fbm(rng, w, h, 128, 3) * 0.08, 0, 1)[:, :, None]
    rgb = dark + (light - dark) * t
    rgb *= (1.0 + tone)[:, :, None]
    rgb *= 1.0 + rng.standard_normal((h, w)).astype(np.float32)[:, :, None] * 0.015
    # Seams between planks and one butt joint per plank, darker with a light lip.
    seam = np.minimum(local, pw - local)
    shade = 1.0 - 0.5 * np.exp(-(seam / 1.4) ** 2)
    joints = rng.uniform(h * 0.15, h * 0.85, planks).astype(np.float32)[index]
    shade *= 1.0 - 0.45 * np.exp(-((y - joints) / 1.3) ** 2)
    shade *= 1.0 + 0.08 * np.exp(-((y - joints - 3) / 1.5) ** 2)
    rgb *= shade[:, :, None]
    rgb *= _vignette(w, h, 0.45)[:, :, None]
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), mode="RGB")


def backgrounds():
    """(file name, RGB picture) for the four table backgrounds."""
    yield "nbg1-compressor.jpg", _felt(11, (38, 128, 70))
    yield "nbg2-compressor.jpg", _felt(12, (34, 86, 150))
    yield "nbg3-compressor.jpg", _felt(13, (122, 28, 48), sheen=0.09)
    yield "nbg4-compressor.jpg", _wood(14)


def thumbnail(background):
    """The theme chooser's tile for a background: rounded, with a light rim."""
    ss = 4
    big = background.resize((THUMB_W * ss, THUMB_H * ss), Image.Resampling.LANCZOS).convert("RGBA")
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, big.width - 1, big.height - 1), radius=8 * ss,
                                           fill=255)
    tile = Image.new("RGBA", big.size, (0, 0, 0, 0))
    tile.paste(big, (0, 0), mask)
    ImageDraw.Draw(tile).rounded_rectangle((ss, ss, big.width - 1 - ss, big.height - 1 - ss),
                                           radius=7 * ss, outline=(255, 255, 255, 220),
                                           width=int(1.5 * ss))
    return downsample(tile, (THUMB_W, THUMB_H))
