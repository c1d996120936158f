#!/usr/bin/env bash
# Runs the time-stretch benchmark: installs the peers, builds into build-bench/ (or
# $LYR_BENCH_BUILD_DIR) with the benchmarks on, plays the sample disc through the whole
# path (and works out the clock drift of its stretch after 10 minutes offline), measures
# our engines against the peers, and writes bench/results/<date>.md and
# <date>.png. Arguments go to lyr_bench (see `lyr_bench --help`, e.g. --runs 3);
# LYR_BENCH_WHOLE_PATH_RUNS and LYR_BENCH_WHOLE_PATH_SECONDS tune the whole-path part
# (0 runs skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LYR_BENCH_BUILD_DIR:-$root/build-bench}
runs=${LYR_BENCH_WHOLE_PATH_RUNS:-3}
seconds=${LYR_BENCH_WHOLE_PATH_SECONDS:-4}

LYR_WITH_BENCH=1 "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${LYR_BUILD_TYPE:-RelWithDebInfo} \
    -DLYR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target lyr_bench lyr_bench_wholepath

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
whole=()
if [ "$runs" -gt 0 ]; then
    echo "whole path: $runs runs of ${seconds} s per setup"
    # A fresh HOME, so no stale plug-in cache is used.
    if "$root/tests/support/isolated.sh" "$work/home" "$build/lyr_bench_wholepath" \
        --runs "$runs" --seconds "$seconds" >"$work/wholepath.tsv" 2>"$work/wholepath.log"; then
        whole=(--whole-path "$work/wholepath.tsv")
    else
        echo "bench: the whole-path run failed; its log:" >&2
        tail -n 20 "$work/wholepath.log" >&2
    fi
fi

mkdir -p "$root/bench/results"
"$build/lyr_bench" --out "$root/bench/results" "${whole[@]}" "$@"

# The video path per frame against a bare sws_scale of the same sizes (bench/video), under
# a private Xvfb; the table goes to bench/results/<date>-<host>-video.md.
cmake --build "$build" -j"$(nproc)" --target lyr_bench_video &&
    xvfb-run -a -n 7 -s "-screen 0 1920x1080x24 -nolisten tcp" "$build/lyr_bench_video" |
    tee "$root/bench/results/$(date +%F)-$(hostname -s)-video.md"
