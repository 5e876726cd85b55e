"""Checks the generated fonts, sounds, particle effects and language files as the game will use them.

  verify_media.py RESOURCE_DIR LAME STAMP

Fails (exit status 1, one line per problem) when a language file lacks a key or holds a line
the game would drop, a font lacks a glyph for a text it must show or is not in the format its
name says, a sound is not mono 44.1 kHz, is too long, too quiet or clipped, starts or ends
with a click, or a tone is off its pitch step, or a particle file holds an unknown key, a value
of the wrong type, or never ends. Writes STAMP when everything holds.
"""

import os
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ET

import numpy as np
from fontTools.ttLib import TTFont

import localized

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))

# Which texts each font must be able to draw: the menus use the rounded face for English and
# Japanese and the Chinese face for Chinese; the win label is always "Congratulation!".
FONT_TEXTS = {
    "rounded-x-mplus-2p-regular.ttf": ("Localized_en", "Localized_jp"),
    "NotoSansCJKsc-DemiLight.otf": ("Localized_en", "Localized_jp", "Localized_ch"),
    "JosefinSans-SemiBold.ttf": (),
}

TONE_STEPS = (106, 112, 118, 124, 130, 136, 142, 148, 154)
SOUNDS = ["spo_ge_toranpu_hiku03", "spo_ge_toranpu_dasu03", "sei_ge_sui01", "decide18",
          "button25"] + [f"pitch-shifted-button25_{s}" for s in TONE_STEPS]
LONGEST_EFFECT_S = 1.5
LONGEST_FANFARE_S = 1.8
PEAK_RANGE_DBFS = (-4.5, -1.5)
CLICK_LEVEL = 0.01  # largest first or last sample: about -40 dBFS

PARTICLE_FILES = ("particle_clear.plist", "fireflower.plist")
PARTICLE_NUMBERS = {
    "duration", "emissionRate", "life", "lifeVariance", "speed", "speedVariance", "angle",
    "angleVariance", "gravityX", "gravityY", "positionVarianceX", "positionVarianceY",
    "startSize", "startSizeVariance", "endSize", "endSizeVariance", "spin", "spinVariance",
}
PARTICLE_COLOURS = {"startColor", "startColorVariance", "endColor", "endColorVariance"}


class Report:
    def __init__(self):
        self.problems = []

    def fail(self, what):
        self.problems.append(what)


def check_languages(res, report):
    for name in localized.FILES:
        path = os.path.join(res, name)
        try:
            raw = open(path, "rb").read()
            text = raw.decode("utf-8")
        except (OSError, UnicodeDecodeError) as e:
            report.fail(f"{name}: cannot read as UTF-8 ({e})")
            continue
        if "\r" in text:
            report.fail(f"{name}: carriage return found; the game keeps it inside the value")
        table, duplicates, skipped = localized.parse(text)
        for line in skipped:
            report.fail(f"{name}: line the game would drop: {line!r}")
        for key in duplicates:
            report.fail(f"{name}: key {key!r} defined twice (the first one wins)")
        for key in localized.KEYS:
            if not table.get(key):
                report.fail(f"{name}: no text for key {key!r}")
        for key in sorted(set(table) - set(localized.KEYS)):
            report.fail(f"{name}: key {key!r} is not one the game looks up")


def check_fonts(res, report):
    for font_name, text_files in FONT_TEXTS.items():
        path = os.path.join(res, font_name)
        try:
            font = TTFont(path)
            cmap = font.getBestCmap()
        except Exception as e:  # fontTools raises many kinds on a damaged file
            report.fail(f"{font_name}: cannot open ({e})")
            continue
        truetype = font.sfntVersion == "\x00\x01\x00\x00" and "glyf" in font
        if font_name.endswith(".ttf") != truetype:
            report.fail(f"{font_name}: outlines are {'TrueType' if truetype else 'CFF'}")
        needed = set(ASCII)
        for text_file in text_files:
            table, _, _ = localized.load(os.path.join(res, text_file))
            needed |= set("".join(table.values())) - {"\n"}
        missing = sorted(c for c in needed if ord(c) not in cmap)
        if missing:
            shown = " ".join(f"U+{ord(c):04X}" for c in missing[:20])
            report.fail(f"{font_name}: no glyph for {len(missing)} characters: {shown}")


def decode(lame, mp3_path, wav_path):
    subprocess.run([lame, "--quiet", "--decode", mp3_path, wav_path], check=True)
    with wave.open(wav_path, "rb") as w:
        samples = np.frombuffer(w.readframes(w.getnframes()), "<i2") / 32768.0
        return w.getnchannels(), w.getframerate(), samples


def main_frequency(samples, rate):
    """Strongest frequency of the first 0.2 s, refined between FFT bins."""
    head = samples[: int(0.2 * rate)] * np.hanning(int(0.2 * rate))
    spectrum = np.abs(np.fft.rfft(head, 1 << 17))
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1 : k + 2] + 1e-12)
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + offset) * rate / (1 << 17)


def check_sounds(res, lame, report):
    base_hz = None
    with tempfile.TemporaryDirectory() as tmp:
        for name in SOUNDS:
            path = os.path.join(res, name + ".mp3")
            if not os.path.isfile(path):
                report.fail(f"{name}.mp3: missing")
                continue
            channels, rate, x = decode(lame, path, os.path.join(tmp, name + ".wav"))
            if channels != 1 or rate != 44100:
                report.fail(f"{name}.mp3: {channels} channels at {rate} Hz, not mono 44100 Hz")
                continue
            length = len(x) / rate
            longest = LONGEST_FANFARE_S if name == "decide18" else LONGEST_EFFECT_S
            if not 0.05 < length <= longest:
                report.fail(f"{name}.mp3: {length:.3f} s long, not within 0.05..{longest} s")
            peak_db = 20 * np.log10(max(np.max(np.abs(x)), 1e-9))
            if not PEAK_RANGE_DBFS[0] <= peak_db <= PEAK_RANGE_DBFS[1]:
                report.fail(f"{name}.mp3: peak {peak_db:.2f} dBFS, not within {PEAK_RANGE_DBFS}")
            if abs(x[0]) > CLICK_LEVEL or abs(x[-1]) > CLICK_LEVEL:
                report.fail(f"{name}.mp3: starts or ends at {abs(x[0]):.3f} / {abs(x[-1]):.3f}")
            if name.startswith("button25"):
                base_hz = main_frequency(x, rate)
            elif name.startswith("pitch-shifted-button25_") and base_hz:
                step = int(name.rsplit("_", 1)[1])
                ratio = main_frequency(x, rate) / base_hz
                if abs(ratio - step / 100) > 0.005:
                    report.fail(f"{name}.mp3: pitch {ratio:.4f} of the base tone, not {step / 100}")


def plist_value(element):
    tag = element.tag
    if tag == "real" or tag == "integer":
        return float(element.text)
    if tag in ("true", "false"):
        return tag == "true"
    if tag == "string":
        return element.text or ""
    if tag == "array":
        return [plist_value(child) for child in element]
    raise ValueError(f"unexpected <{tag}>")


def check_particles(res, report):
    for name in PARTICLE_FILES:
        try:
            root = ET.parse(os.path.join(res, name)).getroot()
        except (OSError, ET.ParseError) as e:
            report.fail(f"{name}: cannot parse ({e})")
            continue
        top = root[0] if root.tag == "plist" and len(root) == 1 else root
        if top.tag != "dict":
            report.fail(f"{name}: top level is <{top.tag}>, not <dict>")
            continue
        children = list(top)
        values = {}
        for key, value in zip(children[::2], children[1::2]):
            if key.tag != "key":
                report.fail(f"{name}: <{key.tag}> where a <key> belongs")
                continue
            try:
                values[key.text] = (value.tag, plist_value(value))
            except (ValueError, TypeError) as e:
                report.fail(f"{name}: {key.text}: {e}")
        if len(children) % 2:
            report.fail(f"{name}: a <key> without a value")
        for key, (tag, value) in values.items():
            if key in PARTICLE_NUMBERS:
                ok = tag in ("real", "integer")
            elif key in PARTICLE_COLOURS:
                ok = tag == "array" and len(value) == 4 and all(
                    isinstance(v, float) and 0.0 <= v <= 1.0 for v in value)
            elif key == "maxParticles":
                ok = tag == "integer" and value >= 1
            elif key == "additive":
                ok = tag in ("true", "false")
            elif key == "textureFileName":
                ok = tag == "string" and value != ""
            else:
                report.fail(f"{name}: unknown key {key!r}")
                continue
            if not ok:
                report.fail(f"{name}: {key} has a value of the wrong kind: <{tag}> {value!r}")
        # The game removes both effects when they finish: an endless one would never go away.
        duration = values.get("duration", ("real", -1.0))[1]
        if not isinstance(duration, float) or duration <= 0:
            report.fail(f"{name}: duration {duration!r}; it must end")


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    res, lame, stamp = argv
    report = Report()
    check_languages(res, report)
    check_fonts(res, report)
    check_sounds(res, lame, report)
    check_particles(res, report)
    if report.problems:
        for problem in report.problems:
            print(f"verify_media: {problem}", file=sys.stderr)
        if os.path.exists(stamp):
            os.remove(stamp)
        return 1
    with open(stamp, "w") as f:
        f.write("fonts, sounds, particle effects and language files checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
