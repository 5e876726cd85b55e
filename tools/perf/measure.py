#!/usr/bin/env python3
"""The measurements behind tools/perf/compare.sh; run under a display (xvfb-run).

    measure.py KLONDIKE_BINARY RUNS [KLONDIKE_OPTION ...]

The options (a window size, say) go to every window run.

Each run starts the program in a window with a scratch data directory and a fixed deal, and
reads the kernel's own accounting of the process (/proc/PID/stat, /proc/PID/smaps_rollup); the
first drawn table is the host's "first frame shown" log line, stamped with CLOCK_MONOTONIC.
"""
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
SEED = "7"

# Figures measured for the peers on this kind of machine: (AisleRiot, KPatience); None where
# none was taken.
PEERS = {
    "exec to table (ms)": (202, 524),
    "RSS 4 s after start (MB)": (109.7, 203.5),
    "PSS 4 s after start (MB)": (None, None),
    "CPU in the first 4 s (s)": (0.23, 0.90),
    "CPU, still table, 10 s (% core)": (0.00, 0.00),
    "CPU, dragging a card, 5 s (% core)": (2.83, 3.93),
    "CPU, whole autoplay game, headless (s)": (None, None),
}


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / TICKS


def memory_mb(pid):
    rss = pss = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Rss:"):
                rss = int(line.split()[1]) / 1024
            elif line.startswith("Pss:"):
                pss = int(line.split()[1]) / 1024
    return rss, pss


class Run:
    """One `klondike` in a window, started through a stamp of the exec moment."""

    def __init__(self, binary, extra=()):
        self.data = tempfile.mkdtemp(prefix="klondike-perf-")
        self.err_path = os.path.join(self.data, "stderr.txt")
        self.err = open(self.err_path, "w")
        args = [binary, "--data-dir", self.data, "--seed", SEED, *extra]
        self.exec_ns = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.err)
        self.started = time.monotonic()

    def wait_until(self, seconds):
        remaining = self.started + seconds - time.monotonic()
        if remaining > 0:
            time.sleep(remaining)

    def first_frame_ms(self):
        with open(self.err_path) as f:
            m = re.search(r"first frame shown at ([0-9.]+) s", f.read())
        return (float(m.group(1)) * 1e9 - self.exec_ns) / 1e6 if m else math.nan

    def window(self):
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--name", "^Klondike$"],
                                 capture_output=True, text=True).stdout.split()
            if out:
                return out[0]
            time.sleep(0.05)
        return None

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.err.close()
        shutil.rmtree(self.data, ignore_errors=True)


def drag_in_circles(window, seconds):
    """Presses on the rightmost pile's top card and moves it in circles at 60 Hz."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                              capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    x0, y0 = int(values["X"]), int(values["Y"])
    w, h = int(values["WIDTH"]), int(values["HEIGHT"])
    # The top card of pile 6 of a 720 x 1280 table: 0.92 of the width, a third of the height.
    cx, cy = x0 + w * 0.92, y0 + h * 0.337
    steps = int(seconds * 60)
    commands = ["mousemove", str(int(cx)), str(int(cy)), "mousedown", "1"]
    radius = w * 0.2
    for i in range(steps):
        a = 2 * math.pi * i / 60
        commands += ["sleep", "0.0167", "mousemove",
                     str(int(cx - radius + radius * math.cos(a))),
                     str(int(cy + radius * math.sin(a)))]
    commands += ["mouseup", "1"]
    subprocess.run(["xdotool", *commands], check=False)


def one_window_run(binary, extra=()):
    run = Run(binary, extra)
    try:
        run.wait_until(4)
        rss, pss = memory_mb(run.proc.pid)
        cpu4 = cpu_seconds(run.proc.pid)
        run.wait_until(14)
        cpu14 = cpu_seconds(run.proc.pid)
        window = run.window()
        drag = math.nan
        if window:
            before = cpu_seconds(run.proc.pid)
            t0 = time.monotonic()
            drag_in_circles(window, 5)
            drag = (cpu_seconds(run.proc.pid) - before) / (time.monotonic() - t0) * 100
        return {
            "exec to table (ms)": run.first_frame_ms(),
            "RSS 4 s after start (MB)": rss,
            "PSS 4 s after start (MB)": pss,
            "CPU in the first 4 s (s)": cpu4,
            "CPU, still table, 10 s (% core)": (cpu14 - cpu4) / 10 * 100,
            "CPU, dragging a card, 5 s (% core)": drag,
        }
    finally:
        run.stop()


def autoplay_cpu(binary):
    data = tempfile.mkdtemp(prefix="klondike-perf-")
    try:
        proc = subprocess.Popen([binary, "--headless", "--autoplay", "--seed", SEED,
                                 "--data-dir", data],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(proc.pid, 0)
        return usage.ru_utime + usage.ru_stime
    finally:
        shutil.rmtree(data, ignore_errors=True)


def headless_memory(binary):
    run = Run(binary, ["--headless"])
    try:
        run.wait_until(4)
        return memory_mb(run.proc.pid)
    finally:
        run.stop()


def fmt(value):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    return f"{value:.2f}" if abs(value) < 10 else f"{value:.1f}"


def ratio(mine, peer):
    if peer is None or mine is None or math.isnan(mine):
        return "-"
    if peer == 0:
        return "=" if mine == 0 else "inf"
    return f"{mine / peer:.2f}x"


def main():
    binary, runs, extra = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    samples = {}
    for i in range(runs):
        for key, value in one_window_run(binary, extra).items():
            samples.setdefault(key, []).append(value)
        samples.setdefault("CPU, whole autoplay game, headless (s)", []).append(
            autoplay_cpu(binary))
        rss, pss = headless_memory(binary)
        samples.setdefault("RSS headless, 4 s (MB)", []).append(rss)
        samples.setdefault("PSS headless, 4 s (MB)", []).append(pss)
        print(f"run {i + 1} of {runs} done", file=sys.stderr)
    print(f"{'figure (median of %d)' % runs:42} {'klondike':>9} {'AisleRiot':>9} "
          f"{'KPatience':>9} {'vs AR':>7} {'vs KP':>7}")
    for key, values in samples.items():
        clean = [v for v in values if not math.isnan(v)]
        mine = statistics.median(clean) if clean else math.nan
        ar, kp = PEERS.get(key, (None, None))
        print(f"{key:42} {fmt(mine):>9} {fmt(ar):>9} {fmt(kp):>9} {ratio(mine, ar):>7} "
              f"{ratio(mine, kp):>7}")


if __name__ == "__main__":
    main()
