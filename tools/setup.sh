#!/usr/bin/env bash
# Installs every Debian package the build, the data-file generator and the tests need.
# Idempotent: packages already present are skipped, and apt is not touched when nothing is
# missing. Runs as root with no standard input (CI=true).
set -euo pipefail

packages=(
    # toolchain
    cmake g++ ninja-build pkg-config
    # the fuzz targets: clang with libFuzzer and the sanitizers' runtimes
    clang libclang-rt-14-dev
    # engine back ends and parsers
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev
    libpugixml-dev nlohmann-json3-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the Java side and the embedded JVM
    openjdk-17-jdk-headless
    # data-file generator: images, fonts, sounds
    python3 python3-pil python3-numpy python3-fonttools
    fonts-mplus fonts-noto-cjk fonts-noto-cjk-extra fonts-dejavu-core fonts-league-spartan
    lame sox
    # the desktop menu entry's check
    desktop-file-utils
    # a display for window runs and screenshots on machines without one
    xvfb xauth
    # mouse input for the measurements of tools/perf
    xdotool
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}; run this script as root" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
