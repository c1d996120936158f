#!/usr/bin/env bash
# Builds a DVD-Video folder with a timed still inside its title:
#   OUTDIR/disc/VIDEO_TS  PAL, 352x288, no menus
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   first play -> title 1, one program of two cells:
#                 cell 1: 1 s testsrc, then its last picture held for 2 s
#                 cell 2: 1 s PAL colour bars; the disc ends after it
#   one AC-3 track, 440 Hz
set -euo pipefail

DISC_SCRIPT=make-still-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-still-disc.sh OUTDIR"
disc_begin "$1" ffmpeg dvdauthor

disc_small_pal_encoders

# cell SOURCE OUTPUT: one second of picture and sound.
cell() {
    run "${FF[@]}" -f lavfi -i "$1=s=$SIZE:r=25:d=1" -f lavfi -i "sine=f=440:r=48000:d=1" \
        -map 0:v -map 1:a "${VENC[@]}" "${AENC[@]}" "$2"
}
cell testsrc "$WORK/held.mpg" &
held=$!
cell pal75bars "$WORK/after.mpg" &
after=$!
wait $held || die "encoding the first cell failed (log: $LOG)"
wait $after || die "encoding the second cell failed (log: $LOG)"

disc_author_title "<vob file=\"$WORK/held.mpg\" pause=\"2\"/>" \
    "<vob file=\"$WORK/after.mpg\"/>"

disc_finish
