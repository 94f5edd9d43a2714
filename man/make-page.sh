#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes one manual page with help2man from a program's own --help and --version output.
#
#   make-page.sh PAGE PROGRAM [--subcommand NAME] [--include FILE]... [--see-also PAGE]...
#
# With --subcommand the page is PROGRAM-NAME(1), made from `PROGRAM NAME --help`, and its
# NAME line is the first line of that help. Otherwise the NAME line comes from an include
# file. Every --see-also page (written "name(1)") is listed under SEE ALSO.
set -euo pipefail

page="$1"
program="$2"
shift 2
subcommand=""
includes=()
see_also=()
while [ $# -gt 0 ]; do
    case "$1" in
    --subcommand) subcommand="$2" ;;
    --include) includes+=(--include "$2") ;;
    --see-also) see_also+=("$2") ;;
    *) echo "make-page.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done

generated="$(mktemp)"
trap 'rm -f "$generated"' EXIT

# Without a display a program that tried to open a window fails here, instead of waiting
# for a user in the middle of a build.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

if [ ${#see_also[@]} -gt 0 ]; then
    {
        echo "[SEE ALSO]"
        last=$((${#see_also[@]} - 1))
        for i in "${!see_also[@]}"; do
            entry="${see_also[$i]}"
            separator=","
            [ "$i" -eq "$last" ] && separator=""
            echo ".BR ${entry%%(*} (${entry#*(}${separator}"
        done
    } >"$generated"
fi

options=(--no-info --locale=C.UTF-8 --section=1 "${includes[@]}" --include "$generated"
         --output "$page")
if [ -n "$subcommand" ]; then
    # Read first: help2man would take a failing command's output as its help.
    summary="$(run "$program" "$subcommand" --help)"
    summary="${summary%%$'\n'*}"
    version="$(run "$program" --version)"
    version="${version%%$'\n'*}"
    version="${version##* }"
    [ -n "$summary" ] && [ -n "$version" ] || {
        echo "make-page.sh: no help or version from $program $subcommand" >&2
        exit 1
    }
    options+=(--name "$summary" --help-option "$subcommand --help"
              --version-string "$(basename "$program")-$subcommand $version")
fi
run help2man "${options[@]}" "$program"
