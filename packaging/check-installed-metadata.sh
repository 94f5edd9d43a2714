#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build folder BUILD into a scratch prefix and checks what desktops and software
# centres read there: the AppStream metadata on its own and together with the files it names
# (its launchable desktop entry must be installed under that name), and every desktop entry.
#
#   check-installed-metadata.sh BUILD [CMAKE]
set -euo pipefail
build="$1"
cmake="${2:-cmake}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
shopt -s nullglob
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
desktop=("$prefix"/share/applications/*.desktop)
if [ ${#metainfo[@]} -eq 0 ] || [ ${#desktop[@]} -eq 0 ]; then
    echo "no AppStream metadata or no desktop entry installed" >&2
    exit 1
fi
# Offline: the screenshots' and the homepage's addresses are not fetched.
appstreamcli validate --no-net "${metainfo[@]}" || status=1
appstreamcli validate-tree --no-net "$prefix" || status=1
for entry in "${desktop[@]}"; do
    # desktop-file-validate reports some faults and still succeeds; any report is a failure.
    report="$(desktop-file-validate "$entry" 2>&1)" || status=1
    if [ -n "$report" ]; then
        echo "$report" >&2
        status=1
    fi
done
exit "$status"
