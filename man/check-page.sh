#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when man reports anything while rendering the page PAGE (a roff file) at 80 columns:
# a warning means a reader may see broken formatting.
set -euo pipefail
page="$1"
[ -s "$page" ] || { echo "$page: missing or empty" >&2; exit 1; }
warnings="$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
    echo "$page: man warns:" >&2
    echo "$warnings" >&2
    exit 1
fi
