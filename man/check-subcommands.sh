#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the calculator CALCULATOR has a subcommand without a manual page, or a page is
# listed for a subcommand it no longer has.
#
#   check-subcommands.sh CALCULATOR LISTED-SUBCOMMAND...
set -euo pipefail
calculator="$1"
shift
listed="$(printf '%s\n' "$@" | sort)"
# The help lists them under "Subcommands:", one a line, indented, each before its summary.
offered="$("$calculator" --help |
           sed -n '/^Subcommands:$/,/^$/{/^  [^ ]/s/^  \([^ ]*\).*/\1/p}' | sort)"
if [ -z "$offered" ]; then
    echo "$calculator --help lists no subcommands" >&2
    exit 1
fi
if [ "$listed" != "$offered" ]; then
    echo "The manual pages' subcommand list (CORVANE_CALC_SUBCOMMANDS in man/CMakeLists.txt)" >&2
    echo "differs from the subcommands of $calculator:" >&2
    diff <(echo "$listed") <(echo "$offered") | sed -n 's/^< /  page without subcommand: /p; s/^> /  subcommand without page: /p' >&2
    exit 1
fi
echo "every subcommand has its page: $(echo $offered)"
