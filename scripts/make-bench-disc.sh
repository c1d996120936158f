#!/usr/bin/env bash
# Builds the benchmark's disc: one PAL title of SECONDS (60 unless given) seconds of
# test-pattern video (testsrc, 25 frames per second, at ffmpeg's DVD rate) with the stereo
# WAV given as its AC-3 sound, played straight from first play.
#   OUTDIR/disc/VIDEO_TS  the DVD-Video folder
#   OUTDIR/stamp          touched last, when the folder is complete
# usage: make-bench-disc.sh OUTDIR SOUND.wav [SECONDS]
set -euo pipefail

DISC_SCRIPT=make-bench-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -ge 2 ] || die "usage: make-bench-disc.sh OUTDIR SOUND.wav [SECONDS]"
sound=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
seconds=${3:-60}
[ -s "$sound" ] || die "no sound file $2"
disc_begin "$1" ffmpeg dvdauthor

export VIDEO_FORMAT=PAL
run ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=s=720x576:r=25:d=$seconds" -i "$sound" -t "$seconds" \
    -map 0:v -map 1:a -target pal-dvd -aspect 4:3 \
    -c:a ac3 -b:a 192k -ac 2 -ar 48000 "$WORK/title.mpg"

disc_author_title "<vob file=\"$WORK/title.mpg\"/>"
disc_finish
