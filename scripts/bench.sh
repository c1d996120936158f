#!/usr/bin/env bash
# Runs the benchmark: installs the peers (Rubber Band, SoundTouch, libavfilter, sox, mpv),
# builds into build-bench/ (or $LYR_BENCH_BUILD_DIR) with the benchmarks on, authors a 60 s
# DVD title of the dense music-like mix with test-pattern video, plays it with our whole
# player and with mpv (bench/player/player-vs-mpv.sh) and with the engine alone (whole
# path; with the clock drift of its stretch after 10 minutes, worked out offline), measures
# our engines against the peers, and writes bench/results/<date>-<machine>.md and .png (a
# name already taken gets -2, -3, ...: a rerun never overwrites a result); last the video
# path per frame (bench/video), and the loop window listing 10,000 saved loops (bench/loops).
# Arguments go to lyr_bench (see `lyr_bench --help`, e.g. --runs 5).
# LYR_BENCH_WHOLE_PATH_RUNS / _SECONDS tune the engine-alone part (0 runs skips it);
# LYR_PLAYER_RUNS / _SECONDS / _SETTLE the whole player (LYR_BENCH_PLAYER=0 skips it);
# LYR_BENCH_NOTE adds a paragraph under the title (say what else the machine was doing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LYR_BENCH_BUILD_DIR:-$root/build-bench}
runs=${LYR_BENCH_WHOLE_PATH_RUNS:-2}
seconds=${LYR_BENCH_WHOLE_PATH_SECONDS:-4}
player=${LYR_BENCH_PLAYER:-1}
started=$(date +%s)

LYR_WITH_BENCH=1 "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${LYR_BUILD_TYPE:-RelWithDebInfo} \
    -DLYR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target lyr_bench lyr_bench_wholepath Lyrandel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The title: remade whenever the sound the benchmark generates has changed.
discDir="$build/bench-disc"
"$build/lyr_bench" --write-input dense 60 "$work/dense.wav"
if ! [ -f "$discDir/stamp" ] || ! cmp -s "$work/dense.wav" "$discDir/dense.wav"; then
    echo "bench: authoring the 60 s title"
    "$root/scripts/make-bench-disc.sh" "$discDir" "$work/dense.wav" 60
    cp "$work/dense.wav" "$discDir/dense.wav"
fi
disc="$discDir/disc"

extra=()
if [ "$player" != 0 ]; then
    echo "whole player against mpv"
    if "$root/bench/player/player-vs-mpv.sh" "$build" "$disc" >"$work/player.tsv" \
        2>"$work/player.log"; then
        extra+=(--player "$work/player.tsv")
    else
        echo "bench: the whole-player run failed; its log:" >&2
        tail -n 20 "$work/player.log" >&2
    fi
fi
if [ "$runs" -gt 0 ]; then
    echo "whole path: $runs runs of ${seconds} s per setup"
    # A fresh HOME, so no stale plug-in cache is used.
    if "$root/tests/support/isolated.sh" "$work/home" "$build/lyr_bench_wholepath" \
        --runs "$runs" --seconds "$seconds" --disc "$disc" >"$work/wholepath.tsv" \
        2>"$work/wholepath.log"; then
        extra+=(--whole-path "$work/wholepath.tsv")
    else
        echo "bench: the whole-path run failed; its log:" >&2
        tail -n 20 "$work/wholepath.log" >&2
    fi
fi
[ -n "${LYR_BENCH_NOTE:-}" ] && extra+=(--note "$LYR_BENCH_NOTE")

mkdir -p "$root/bench/results"
"$build/lyr_bench" --out "$root/bench/results" --started "$started" "${extra[@]}" "$@"

# The video path per frame against a bare sws_scale of the same sizes (bench/video), under
# a private Xvfb; the table goes to bench/results/<date>-<host>-video.md (-2, -3, ... when
# that name is taken).
# The first free results name for a part: <date>-<host>-PART, then -2, -3, ...
resultName() {
    local base name n
    base="$root/bench/results/$(date +%F)-$(hostname -s)-$1"
    name=$base
    for n in $(seq 2 99); do
        [ -e "$name.md" ] || break
        name=$base-$n
    done
    echo "$name"
}
name=$(resultName video)
cmake --build "$build" -j"$(nproc)" --target lyr_bench_video &&
    xvfb-run -a -n 7 -s "-screen 0 1920x1080x24 -nolisten tcp" "$build/lyr_bench_video" |
    tee "$name.md"
# The loop window reading and listing 10,000 saved loops against a bare TinyXML parse of the
# same file (bench/loops), under a private Xvfb with a fresh HOME; the table goes to
# bench/results/<date>-<host>-loops.md.
name=$(resultName loops)
cmake --build "$build" -j"$(nproc)" --target lyr_bench_loops &&
    xvfb-run -a -n 8 -s "-screen 0 1920x1080x24 -nolisten tcp" \
        "$root/tests/support/isolated.sh" "$work/loops-home" "$build/lyr_bench_loops" |
    tee "$name.md"
echo "bench: the whole run took $(( ($(date +%s) - started) / 60 )) min $(( ($(date +%s) - started) % 60 )) s"
