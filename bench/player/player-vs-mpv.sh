#!/usr/bin/env bash
# The whole player against mpv on the same DVD title, in one run: our player (the real GUI,
# its main window 1344x756, the engine and quality it starts with) and Debian's mpv
# (--no-config, scaletempo2 or rubberband), each with a window (x11 output under a private
# Xvfb) and headless, at 75 % and 100 %. No sound device: xine's "none" audio output and
# mpv's --ao=null, both of which keep real time.
#
# The figure is the player process's CPU time (utime + stime from /proc, the X server
# apart) between two readings taken while it plays, per second of media played between
# them. mpv's media seconds come from its time-pos; our player has no way to tell its
# position from outside, so its media seconds are the wall seconds times the speed (the
# headless engine run of lyr_bench_wholepath measures that pace; mpv's column shows it).
#
# usage: player-vs-mpv.sh BUILD_DIR DISC_FOLDER > lines
# Prints tab-separated lines "player", name, output, speed, CPU ms per s of media (median),
# runs, media seconds per wall second; and "note", text. Environment: LYR_PLAYER_RUNS (2),
# LYR_PLAYER_SECONDS (8, the measured span), LYR_PLAYER_SETTLE (4, seconds of play before
# the first reading). Displays: :7 for mpv's x11 output (below 10, so mpv takes the display
# as local and uses MIT-SHM), :63 for our player.
set -euo pipefail
build=$1
disc=$2
runs=${LYR_PLAYER_RUNS:-2}
span=${LYR_PLAYER_SECONDS:-8}
settle=${LYR_PLAYER_SETTLE:-4}
size=1344x756
mpvDisplay=:7
ourDisplay=:63

command -v mpv >/dev/null || {
    echo "player-vs-mpv: mpv is not installed" >&2
    exit 1
}
[ -x "$build/Lyrandel" ] || {
    echo "player-vs-mpv: no $build/Lyrandel" >&2
    exit 1
}

work=$(mktemp -d)
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server on DISPLAY, unless one of ours already answers there.
startX() {
    local display=$1 n=${1#:}
    if [ -e "/tmp/.X$n-lock" ] && DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
        echo "player-vs-mpv: $display is already served; using it" >&2
        return
    fi
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb$n.log" 2>&1 &
    servers+=($!)
    local i
    for i in $(seq 50); do
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && return
        sleep 0.1
    done
    echo "player-vs-mpv: Xvfb $display did not start" >&2
    exit 1
}

ticks() { # utime + stime of a process, in clock ticks
    awk '{print $14 + $15}' "/proc/$1/stat"
}
now() {
    date +%s.%N
}

# mpv's latest time-pos from its status lines.
mpvPosition() {
    { tr '\r' '\n' <"$1" | grep -ao 'POS [0-9.]*' || true; } | tail -n 1 | cut -d' ' -f2
}

# Our player's preferences: the window's size and place and the speed; nothing else, so
# the engine and quality are those it starts with.
writePreferences() {
    local home=$1 factor=$2
    local folder="$home/data/Quorvel/Lyrandel"
    mkdir -p "$folder" "$home/cache" "$home/config"
    cat >"$folder/Preferences.xml" <<XML
<?xml version="1.0" ?>
<QuorvelDVDPlayer>
    <TimeChange double="$factor" />
    <UseLastWindowPos int="1" />
    <MainWindowPos x="0" y="0" w="${size%x*}" h="${size#*x}" />
</QuorvelDVDPlayer>
XML
}

hz=$(getconf CLK_TCK)
# One run: prints "cpu_ms_per_media_s media_per_wall", or "nan nan".
measure() {
    local kind=$1 output=$2 speed=$3 filter=${4:-}
    local log="$work/run.log" pid
    rm -f "$log"
    if [ "$kind" = ours ]; then
        local home="$work/home"
        rm -rf "$home"
        # The player's speed control is a duration factor; 75 % is 1/0.75.
        writePreferences "$home" "$(awk -v s="$speed" 'BEGIN {printf "%.10f", 1 / s}')"
        local video=()
        [ "$output" = headless ] && video=(LYRANDEL_VIDEO_DRIVER=none)
        env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
            XDG_CONFIG_HOME="$home/config" DISPLAY=$ourDisplay GDK_BACKEND=x11 \
            LYRANDEL_AUDIO_DRIVER=none "${video[@]}" "$build/Lyrandel" "$disc" >"$log" 2>&1 &
        pid=$!
    else
        local vo=(--vo=null)
        [ "$output" != headless ] && vo=(--vo=x11 "--geometry=$size+0+0")
        DISPLAY=$mpvDisplay mpv --no-config --ao=null "${vo[@]}" "--af=$filter" \
            "--speed=$speed" --term-status-msg='POS ${=time-pos}' \
            "--dvd-device=$disc" dvd:// >"$log" 2>&1 &
        pid=$!
    fi
    sleep "$settle"
    local c0 t0 p0 c1 t1 p1
    c0=$(ticks "$pid") t0=$(now)
    [ "$kind" = mpv ] && p0=$(mpvPosition "$log")
    sleep "$span"
    c1=$(ticks "$pid") t1=$(now)
    [ "$kind" = mpv ] && p1=$(mpvPosition "$log")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$kind" = ours ]; then
        p0=0
        p1=$(awk -v a="$t0" -v b="$t1" -v s="$speed" 'BEGIN {print (b - a) * s}')
    fi
    awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v p0="${p0:-}" -v p1="${p1:-}" \
        -v hz="$hz" 'BEGIN {
            media = p1 - p0
            if (p0 == "" || p1 == "" || media <= 0) { print "nan nan"; exit }
            printf "%.3f %.4f\n", (c1 - c0) * 1000 / hz / media, media / (t1 - t0)
        }'
}

startX "$mpvDisplay"
startX "$ourDisplay"

# name, kind, output, speed, mpv filter
setups=(
    "Lyrandel (PvocMulti q0)|ours|x11 window $size|0.75|"
    "mpv scaletempo2|mpv|x11 window $size|0.75|scaletempo2"
    "mpv rubberband|mpv|x11 window $size|0.75|rubberband"
    "Lyrandel (PvocMulti q0)|ours|x11 window $size|1|"
    "mpv scaletempo2|mpv|x11 window $size|1|scaletempo2"
    "Lyrandel (PvocMulti q0)|ours|headless|0.75|"
    "mpv scaletempo2|mpv|headless|0.75|scaletempo2"
    "mpv rubberband|mpv|headless|0.75|rubberband"
)
declare -A cpu pace
for run in $(seq "$runs"); do
    for i in "${!setups[@]}"; do
        IFS='|' read -r name kind output speed filter <<<"${setups[$i]}"
        read -r c p < <(measure "$kind" "$output" "$speed" "$filter") || c=nan p=nan
        cpu[$i]+="$c "
        pace[$i]+="$p "
        echo "player-vs-mpv: run $run: $name, $output, $speed: $c ms per s of media" >&2
    done
done

median() {
    tr ' ' '\n' | grep -v '^$' | grep -v nan | sort -g |
        awk '{v[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
for i in "${!setups[@]}"; do
    IFS='|' read -r name kind output speed filter <<<"${setups[$i]}"
    n=$(echo "${cpu[$i]}" | tr ' ' '\n' | grep -v '^$' | grep -vc nan || true)
    pc=$(echo "${pace[$i]}" | median)
    [ "$kind" = ours ] && pc=nan
    printf 'player\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$output" "$speed" \
        "$(echo "${cpu[$i]}" | median)" "$n" "$pc"
done
printf 'note\t%s\n' "Our player: the GUI as a user starts it (its default engine, PvocMulti at quality 0), its main window placed at 0,0 and ${size} through its preferences file, the speed set there too; headless: LYRANDEL_VIDEO_DRIVER=none in place of the window's output. Its media per wall second is not readable from outside (n/a): its media seconds are taken as wall seconds times the speed."
printf 'note\t%s\n' "mpv $(mpv --version | head -n 1 | cut -d' ' -f2): --no-config --ao=null, --af=scaletempo2 or --af=rubberband (its defaults), --speed; with a window --vo=x11 --geometry=${size}+0+0 on a private Xvfb at ${mpvDisplay} (below 10, so MIT-SHM), headless --vo=null; media seconds from its time-pos."
printf 'note\t%s\n' "Each run: ${settle} s of play first, then ${span} s measured; ${runs} runs per row, interleaved over the rows."
