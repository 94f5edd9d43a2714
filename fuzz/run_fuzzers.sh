#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs fuzz targets of a fuzz build folder for a bounded time each, starting from (and so
# replaying) the seed corpus in fuzz/corpus/<target>/. What a run discovers goes to a fresh
# scratch folder inside the build folder, never into the repository. Any crash, sanitizer
# report, leak, timeout or memory blow-up fails the run; the input that caused it is kept in
# <build>/fuzz-runs/<target>/artifacts/ and belongs in the seed corpus once its cause is fixed.
#
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS [TARGET...]]
#
# SECONDS defaults to 60; with no TARGET every target that has a seed corpus runs. A fuzzer
# keeps one core busy, so as many run at once as there are cores (CORVANE_FUZZ_JOBS sets
# another number): each still runs its SECONDS, and the whole run takes a fraction as long.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS [TARGET...]]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$here"/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

# A value from libFuzzer's closing statistics ("stat::name: value").
final_stat() { # log, name
    sed -n "s/^stat::$2: *\([0-9]*\).*/\1/p" "$1" | tail -n 1
}

at_once="${CORVANE_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}"

# Runs one target and leaves its exit status in its scratch folder.
fuzz_target() { # target
    local target="$1"
    local binary="$build/fuzz/${target}_fuzzer" seeds="$here/corpus/$target"
    local scratch="$build/fuzz-runs/$target"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$scratch/artifacts/")
    if [ -f "$here/$target.dict" ]; then
        args+=(-dict="$here/$target.dict")
    fi
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" "$binary" "${args[@]}" \
        "$scratch/corpus" "$seeds" >"$scratch/log" 2>&1
    echo $? >"$scratch/status"
}

failed=()
summaries=()
started=()
for target in "${targets[@]}"; do
    binary="$build/fuzz/${target}_fuzzer"
    seeds="$here/corpus/$target"
    scratch="$build/fuzz-runs/$target"
    if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
        echo "fuzz $target: no executable $binary or no seed corpus $seeds" >&2
        failed+=("$target")
        continue
    fi
    rm -rf "$scratch"
    mkdir -p "$scratch/corpus" "$scratch/artifacts"
    while [ "$(jobs -pr | wc -l)" -ge "$at_once" ]; do
        wait -n
    done
    echo "fuzz $target: running for ${seconds}s (log in $scratch/log)"
    fuzz_target "$target" &
    started+=("$target")
done
wait

for target in "${started[@]}"; do
    scratch="$build/fuzz-runs/$target"
    status="$(cat "$scratch/status" 2>/dev/null || echo 1)"

    # libFuzzer's exit status is not relied on alone: any report in the log fails the target.
    if [ $status -ne 0 ] || grep -qE '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error: )' "$scratch/log"; then
        echo "---- fuzz $target FAILED (exit $status); the end of its log:" >&2
        tail -n 60 "$scratch/log" >&2
        echo "---- inputs kept in $scratch/artifacts/:" >&2
        ls "$scratch/artifacts" >&2
        failed+=("$target")
    fi
    units="$(final_stat "$scratch/log" number_of_executed_units)"
    rate="$(final_stat "$scratch/log" average_exec_per_sec)"
    added="$(final_stat "$scratch/log" new_units_added)"
    coverage="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$scratch/log" | tail -n 1)"
    summaries+=("fuzz $target: ${units:-?} executions, ${rate:-?} exec/s, ${coverage:-cov: ?}, ${added:-?} new inputs")
done

printf '%s\n' "${summaries[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing failed: ${failed[*]}" >&2
    exit 1
fi
