#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the files, when the licence text is missing or a source file under version
# control lacks its SPDX line near the top (after a shebang, if any). Seed corpora, data and
# pictures are not source.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

status=0
if ! grep -q "GNU GENERAL PUBLIC LICENSE" LICENSE 2>/dev/null ||
   ! grep -q "Version 3, 29 June 2007" LICENSE; then
    echo "LICENSE does not hold the GNU General Public License, version 3" >&2
    status=1
fi

while IFS= read -r file; do
    [ -f "$file" ] || continue
    licence="GPL-3.0-or-later"
    # AppStream metadata needs a permissive licence of its own, so that software centres may
    # collect it; the metadata names it too.
    case "$file" in *.metainfo.xml.in) licence="FSFAP" ;; esac
    if ! head -n 3 "$file" | grep -q "SPDX-License-Identifier: $licence"; then
        echo "$file: no SPDX-License-Identifier: $licence line at the top" >&2
        status=1
    fi
done < <(git ls-files --cached --others --exclude-standard |
         grep -vE '^(fuzz/corpus|docs)/' |
         grep -E '\.(cpp|h|cmake|sh|in)$|(^|/)CMakeLists\.txt$|^\.ci/run$')

if [ "$status" -eq 0 ]; then
    echo "licence: LICENSE and every source file's SPDX line are in place"
fi
exit "$status"
