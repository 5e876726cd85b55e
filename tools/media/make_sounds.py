"""Synthesizes the game's sound effects and encodes them as mono 44.1 kHz MP3 files.

  make_sounds.py LAME OUT_DIR WORK_DIR

Every sound is made from sine partials and filtered noise with numpy, starts and ends on
silence (short raised-cosine fades, so nothing clicks) and is scaled to a peak of -3 dBFS. The
noise generator has a fixed seed, so the same sources give the same files on every build.
"""

import os
import subprocess
import sys
import wave

import numpy as np

RATE = 44100
PEAK_DBFS = -3.0
BITRATE_KBPS = 112

# The automatic-move tones: each file's number is its pitch in percent of the base tone.
TONE_BASE_HZ = 698.46  # F5: bright but not shrill, and still pleasant 54 % higher
TONE_STEPS = (106, 112, 118, 124, 130, 136, 142, 148, 154)


def seconds(n):
    return np.arange(int(round(n * RATE))) / RATE


def noise(n_samples, seed):
    return np.random.default_rng(seed).standard_normal(n_samples)


def band(signal, low_hz, high_hz):
    """Band-limits a signal in the frequency domain with soft (raised-cosine) band edges."""
    spectrum = np.fft.rfft(signal)
    f = np.fft.rfftfreq(len(signal), 1.0 / RATE)
    gain = np.ones_like(f)
    if low_hz > 0:
        edge = low_hz * 0.5
        gain *= np.clip((f - (low_hz - edge)) / edge, 0.0, 1.0)
    if high_hz < RATE / 2:
        edge = high_hz * 0.5
        gain *= np.clip(((high_hz + edge) - f) / edge, 0.0, 1.0)
    gain = 0.5 - 0.5 * np.cos(np.pi * gain)
    return np.fft.irfft(spectrum * gain, len(signal))


def swept_bandpass(signal, centre_hz, q):
    """A state-variable band-pass whose centre follows centre_hz (one value per sample)."""
    out = np.empty_like(signal)
    low = bandpass = 0.0
    damping = 1.0 / q
    for i, x in enumerate(signal):
        g = 2.0 * np.sin(np.pi * min(centre_hz[i], RATE / 6) / RATE)
        high = x - low - damping * bandpass
        bandpass += g * high
        low += g * bandpass
        out[i] = bandpass
    return out


def decay(t, tau):
    return np.exp(-t / tau)


def attack(t, length):
    """Rises from 0 to 1 over `length` seconds with a raised cosine."""
    return 0.5 - 0.5 * np.cos(np.pi * np.clip(t / length, 0.0, 1.0))


def place(buffer, sound, at_seconds):
    start = int(round(at_seconds * RATE))
    end = min(len(buffer), start + len(sound))
    buffer[start:end] += sound[: end - start]


def finish(signal, fade_in=0.002, fade_out=0.02):
    """Fades both ends to silence and scales the peak to PEAK_DBFS."""
    n_in, n_out = int(fade_in * RATE), int(fade_out * RATE)
    signal = signal.copy()
    signal[:n_in] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(n_in) / n_in)
    signal[len(signal) - n_out :] *= 0.5 + 0.5 * np.cos(np.pi * np.arange(n_out) / n_out)
    signal[0] = signal[-1] = 0.0
    return signal * (10 ** (PEAK_DBFS / 20) / np.max(np.abs(signal)))


def card_flip():
    """A card turned over: a bend rustle, then a crisp paper snap with a little body."""
    t = seconds(0.22)
    out = np.zeros_like(t)
    rustle = band(noise(len(t), 11), 900, 5000) * attack(t, 0.035) * decay(t, 0.012) * 0.25
    place(out, rustle, 0.0)
    snap_t = seconds(0.18)
    snap = band(noise(len(snap_t), 12), 1800, 9000) * decay(snap_t, 0.007)
    snap += band(noise(len(snap_t), 13), 400, 1800) * decay(snap_t, 0.016) * 0.5
    snap += np.sin(2 * np.pi * 210 * snap_t) * decay(snap_t, 0.018) * 0.35
    place(out, snap * attack(snap_t, 0.0008), 0.03)
    return finish(out, fade_out=0.03)


def card_put_down():
    """A card slid onto the table: a short soft swish that ends in a muted tap."""
    t = seconds(0.30)
    out = np.zeros_like(t)
    swish_t = seconds(0.15)
    centre = 1200 + 2600 * np.sin(np.pi * np.clip(swish_t / 0.15, 0, 1)) ** 2
    swish = swept_bandpass(band(noise(len(swish_t), 21), 200, 8000), centre, 1.8)
    swish *= np.sin(np.pi * swish_t / 0.15) ** 2 * 0.6
    place(out, swish, 0.0)
    tap_t = seconds(0.15)
    tap = band(noise(len(tap_t), 22), 300, 3000) * decay(tap_t, 0.006)
    tap += np.sin(2 * np.pi * 170 * tap_t) * decay(tap_t, 0.022) * 0.6
    place(out, tap * attack(tap_t, 0.001), 0.12)
    return finish(out, fade_out=0.04)


def menu_whoosh():
    """The menu opening: a soft airy whoosh that rises and settles."""
    t = seconds(0.46)
    progress = t / t[-1]
    centre = 500 + 2600 * np.sin(np.pi * 0.5 * np.clip(progress / 0.6, 0, 1)) - 800 * np.clip(
        (progress - 0.6) / 0.4, 0, 1)
    air = swept_bandpass(band(noise(len(t), 31), 150, 7000), centre, 2.2)
    air += band(noise(len(t), 32), 5000, 12000) * 0.08
    envelope = np.where(progress < 0.4, attack(t, 0.46 * 0.4),
                        np.exp(-(progress - 0.4) / 0.14))
    return finish(air * envelope, fade_in=0.005, fade_out=0.06)


def bright_note(t, freq, tau):
    """A bright bell-and-brass note: harmonic partials with a light vibrato and a glassy overtone."""
    vibrato = 1 + 0.003 * np.sin(2 * np.pi * 5.5 * t) * attack(t, 0.25)
    phase = 2 * np.pi * freq * np.cumsum(vibrato) / RATE
    note = sum(a * np.sin(k * phase) * decay(t, tau / k ** 0.5)
               for k, a in ((1, 1.0), (2, 0.45), (3, 0.25), (4, 0.12), (5, 0.06)))
    note += 0.25 * np.sin(2 * np.pi * freq * 2.76 * t) * decay(t, 0.09)
    return note * attack(t, 0.006)


def fanfare():
    """The win: a rising C major arpeggio that opens into a ringing chord with sparkles."""
    t = seconds(1.5)
    out = np.zeros_like(t)
    arpeggio = (523.25, 659.26, 783.99, 1046.50)
    for i, f in enumerate(arpeggio):
        note_t = seconds(1.5 - 0.09 * i)
        place(out, bright_note(note_t, f, 0.22) * 0.7, 0.09 * i)
    chord_t = seconds(1.5 - 0.40)
    for f in (261.63, 523.25, 659.26, 783.99, 1046.50, 1318.51):
        place(out, bright_note(chord_t, f, 0.55) * 0.45, 0.40)
    for i, f in enumerate((2093.0, 2637.0, 3136.0, 4186.0, 3136.0, 4186.0)):
        ping_t = seconds(0.3)
        ping = np.sin(2 * np.pi * f * ping_t) * decay(ping_t, 0.05) * attack(ping_t, 0.002)
        place(out, ping * 0.12, 0.42 + 0.07 * i)
    fade = np.clip((1.5 - t) / 0.5, 0, 1)
    return finish(out * (0.5 - 0.5 * np.cos(np.pi * fade)), fade_out=0.05)


def marimba_tone(freq):
    """One pleasant mallet tone: marimba-like partials (1, 4 and 10 times) and a soft strike."""
    t = seconds(0.55)
    tone = np.sin(2 * np.pi * freq * t) * decay(t, 0.16)
    tone += 0.35 * np.sin(2 * np.pi * freq * 3.98 * t) * decay(t, 0.045)
    tone += 0.10 * np.sin(2 * np.pi * freq * 9.9 * t) * decay(t, 0.015)
    strike = band(noise(len(t), 41), freq, freq * 6) * decay(t, 0.003) * 0.3
    return finish((tone + strike) * attack(t, 0.0015), fade_in=0.001, fade_out=0.05)


def write_wav(path, signal):
    pcm = np.round(np.clip(signal, -1.0, 1.0) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), "<i2") / 32768.0


def encode(lame, signal, wav_path, mp3_path):
    """Encodes, then re-encodes once with the gain that puts the decoded peak at PEAK_DBFS.

    The encoder's low-pass and quantisation move the peak of noisy sounds by a decibel or two,
    so the level is corrected on what a player will actually decode.
    """
    for _ in range(2):
        write_wav(wav_path, signal)
        subprocess.run([lame, "--quiet", "--noreplaygain", "-m", "m", "-b", str(BITRATE_KBPS),
                        "-q", "2", wav_path, mp3_path], check=True)
        subprocess.run([lame, "--quiet", "--decode", mp3_path, wav_path], check=True)
        decoded_peak = np.max(np.abs(read_wav(wav_path)))
        signal = signal * (10 ** (PEAK_DBFS / 20) / decoded_peak)


def sounds():
    yield "spo_ge_toranpu_hiku03", card_flip()
    yield "spo_ge_toranpu_dasu03", card_put_down()
    yield "sei_ge_sui01", menu_whoosh()
    yield "decide18", fanfare()
    yield "button25", marimba_tone(TONE_BASE_HZ)
    for step in TONE_STEPS:
        yield f"pitch-shifted-button25_{step}", marimba_tone(TONE_BASE_HZ * step / 100)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    lame, out_dir, work_dir = argv
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(work_dir, exist_ok=True)
    for name, signal in sounds():
        encode(lame, signal, os.path.join(work_dir, name + ".wav"),
               os.path.join(out_dir, name + ".mp3"))


if __name__ == "__main__":
    main(sys.argv[1:])
