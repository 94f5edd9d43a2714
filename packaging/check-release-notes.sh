#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the newest entry of the Debian changelog or of the AppStream releases is not
# VERSION, the project's version: a release must be described where users and packagers
# read about it.
#
#   check-release-notes.sh VERSION CHANGELOG METAINFO
set -euo pipefail
version="$1"
changelog="$2"
metainfo="$3"

status=0
newest_changelog="$(sed -n '1s/^corvane (\([^)]*\)).*/\1/p' "$changelog")"
if [ "$newest_changelog" != "$version" ]; then
    echo "$changelog: the newest entry is for version '$newest_changelog', not $version" >&2
    status=1
fi
newest_release="$(grep -o -m 1 '<release [^>]*version="[^"]*"' "$metainfo" |
                  sed 's/.*version="\([^"]*\)"/\1/' || true)"
if [ "$newest_release" != "$version" ]; then
    echo "$metainfo: the newest release is '$newest_release', not $version" >&2
    status=1
fi
exit "$status"
