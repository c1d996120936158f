#!/usr/bin/env bash
# Builds a DVD-Video folder with one title long enough that the reader runs
# well ahead of the picture inside it:
#   OUTDIR/disc/VIDEO_TS  PAL, 352x288
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   first play -> title 1: 30 s testsrc (its counter shows the time), chapters
#                 at 0, 10 and 20 s; one AC-3 track whose tone tells the chapter
#                 (see disc_chapter_tones)
#   after the title -> VMGM menu 1: a still of one colour, endless (no buttons)
# GOPs are 10 frames so that chapter points fall exactly on the 10 s marks.
set -euo pipefail

DISC_SCRIPT=make-chapter-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-chapter-disc.sh OUTDIR"
disc_begin "$1" ffmpeg dvdauthor

export VIDEO_FORMAT=PAL
FF=(ffmpeg -nostdin -hide_banner -loglevel error -y)
SIZE=352x288
# The picture compresses to some 0.6 Mbit/s: the engine's queues then hold
# more than 10 s of it, so the reader leaves a chapter long before the picture.
VENC=(-target pal-dvd -s "$SIZE" -aspect 4:3 -g 10 -b:v 900k)
AENC=(-c:a ac3 -b:a 96k -ac 2 -ar 48000)

run "${FF[@]}" -f lavfi -i "testsrc=s=$SIZE:r=25:d=30" -f lavfi -i "$(disc_chapter_tones 10 30)" \
    -map 0:v -map 1:a "${VENC[@]}" "${AENC[@]}" "$WORK/title.mpg" &
title=$!
disc_menu_clip "$WORK/menu.mpg" &
menu=$!
wait $title || die "encoding the title failed (log: $LOG)"
wait $menu || die "encoding the menu failed (log: $LOG)"

disc_author_title_with_menu "$WORK/menu.mpg" "call vmgm menu 1;" \
    "<vob file=\"$WORK/title.mpg\" chapters=\"0,0:10,0:20\"/>"

disc_finish
