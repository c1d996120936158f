#!/usr/bin/env bash
# Builds a DVD-Video folder whose first title is shorter than a second:
#   OUTDIR/disc/VIDEO_TS  PAL, 352x288
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   first play -> title 1: 0.6 s testsrc, its last picture held for good (pause inf);
#                 one AC-3 track, 440 Hz
#   VMGM menu 1 (the title menu): a still of one colour, endless (no buttons);
#                 nothing on the disc leads there, only a call of the title menu
set -euo pipefail

DISC_SCRIPT=make-short-title-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-short-title-disc.sh OUTDIR"
disc_begin "$1" ffmpeg dvdauthor

export VIDEO_FORMAT=PAL
FF=(ffmpeg -nostdin -hide_banner -loglevel error -y)
SIZE=352x288
VENC=(-target pal-dvd -s "$SIZE" -aspect 4:3 -g 10 -b:v 600k)
AENC=(-c:a ac3 -b:a 64k -ac 2 -ar 48000)

run "${FF[@]}" -f lavfi -i "testsrc=s=$SIZE:r=25:d=0.6" -f lavfi -i "sine=f=440:r=48000:d=0.6" \
    -map 0:v -map 1:a "${VENC[@]}" "${AENC[@]}" "$WORK/title.mpg"
disc_menu_clip "$WORK/menu.mpg"

disc_author_title_with_menu "$WORK/menu.mpg" "" "<vob file=\"$WORK/title.mpg\" pause=\"inf\"/>"

disc_finish
