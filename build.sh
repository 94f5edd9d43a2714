#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a Debian 12 machine for Corvane and then builds and runs it, or builds and tests it.
#
#   ./build.sh run    install what is missing, build, start Corvane
#   ./build.sh test   install what is missing, build, run the tests, then build and run them
#                     again under AddressSanitizer and UndefinedBehaviorSanitizer, then build
#                     the libFuzzer targets with clang and run each for a minute
#   ./build.sh package  install what is missing, build the release, make the Debian package
#                     and check it with lintian
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

# help2man writes the manual pages from the programs' help during the build.
runtime_packages=(cmake g++ make qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev
                  libboost-math-dev libcli11-dev nlohmann-json3-dev libeigen3-dev
                  libtomlplusplus-dev
                  qt6-qpa-plugins fonts-dejavu-core fonts-liberation2 help2man)
# The tests also validate the AppStream metadata (appstream), the desktop entry
# (desktop-file-utils) and render the manual pages (man-db).
test_packages=(libgtest-dev libbenchmark-dev locales clang libclang-rt-14-dev
               appstream desktop-file-utils man-db)
# cpack finds the programs' library dependencies with dpkg-shlibdeps, and the programs with
# file; lintian checks the package it makes.
package_packages=(dpkg-dev file lintian)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# The tests check parsing and printing under a German locale; generate it when it is missing.
ensure_german_locale() {
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen >/dev/null
    fi
}

jobs="$(nproc 2>/dev/null || echo 2)"

build() { # build-dir, extra cmake arguments...
    local dir="$1"
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
}

run_tests() { # build-dir
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure --no-tests=error \
        --parallel "$jobs" --timeout 300
}

case "${1:-}" in
run)
    install_missing "${runtime_packages[@]}"
    build build/release -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
    exec build/release/main/corvane
    ;;
test)
    install_missing "${runtime_packages[@]}" "${test_packages[@]}"
    ensure_german_locale
    tools/check-licence.sh
    # Explicit, because a cached "run" configuration of the same folder leaves them off.
    build build/release -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCHMARKS=ON
    run_tests build/release
    # Any sanitizer report aborts the process, so a report fails its test. The suppressions
    # are leak suppressions, which only LSan reads: ASan refuses a file of "leak:" entries.
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
        -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCHMARKS=OFF
    ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
    LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
        run_tests build/sanitize
    # libFuzzer comes with clang only, so the fuzz targets have a build folder of their own;
    # they need neither the tests, the benchmarks nor the Qt programs.
    cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVANE_BUILD_FUZZERS=ON -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build/fuzz --target corvane_fuzzers --parallel "$jobs"
    fuzz/run_fuzzers.sh build/fuzz 60
    ;;
package)
    install_missing "${runtime_packages[@]}" "${package_packages[@]}"
    build build/release -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
    made="$(cd build/release && cpack -G DEB)" || { echo "$made" >&2; exit 1; }
    deb="$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$made")"
    # Debian's own package checker: an error or a warning fails the command (the README lists
    # the informational tags that stay, and why).
    lintian --display-info --fail-on error,warning "$deb" >&2
    echo "$deb"
    ;;
*)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
