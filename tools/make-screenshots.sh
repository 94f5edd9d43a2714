#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's pictures again: docs/images/main-window.png (the main window after a
# compute), docs/images/plot-window.png (its plot window), docs/images/titration-window.png
# (the solution and titration window) and docs/images/equilibria-window.png (the complex-
# equilibria window), drawn on a virtual X server and optimised losslessly.
#
#   tools/make-screenshots.sh                  build tools/corvane-screenshots in build/release
#   tools/make-screenshots.sh PATH/TO/corvane-screenshots   use a program already built
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

# What this script needs besides what ./build.sh installs for building.
screenshot_packages=(xvfb xauth optipng)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for pkg in "${screenshot_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

if [ $# -ge 1 ]; then
    program="$(realpath "$1")"
else
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/release --target corvane-screenshots --parallel "$(nproc 2>/dev/null || echo 2)"
    program="$here/build/release/tools/corvane-screenshots"
fi

images="$here/docs/images"
mkdir -p "$images"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# A fixed screen and the plain Fusion style, so the pictures do not depend on the desktop
# they are made on.
QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion \
    xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" \
    "$program" "$scratch"

for picture in main-window.png plot-window.png titration-window.png equilibria-window.png; do
    optipng -quiet -o7 -strip all "$scratch/$picture"
    mv "$scratch/$picture" "$images/$picture"
    echo "$images/$picture: $(stat -c %s "$images/$picture") bytes"
done
