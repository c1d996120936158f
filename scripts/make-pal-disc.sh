#!/usr/bin/env bash
# Builds a DVD-Video folder authored the quick way, from the command line and without
# an XML file, from a full-size title as ffmpeg's DVD target makes it:
#   OUTDIR/disc/VIDEO_TS  PAL, 720x576, no menus
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   title 1: 20 s testsrc, chapters at 0, 5, 10 and 15 s (default GOPs), one AC-3
#            track at 448 kbit/s whose tone tells the chapter (see disc_chapter_tones)
# Such a title muxes each chapter's first sound well ahead of its first picture.
set -euo pipefail

DISC_SCRIPT=make-pal-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-pal-disc.sh OUTDIR"
disc_begin "$1" ffmpeg dvdauthor

export VIDEO_FORMAT=PAL
run ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=s=720x576:r=25:d=20" \
    -f lavfi -i "$(disc_chapter_tones 5 20)" \
    -map 0:v -map 1:a -target pal-dvd -aspect 4:3 -ac 2 "$WORK/title.mpg"
run dvdauthor -o "$OUT/disc" -t -c 0,5,10,15 "$WORK/title.mpg"
run dvdauthor -o "$OUT/disc" -T
disc_check_folder

disc_finish
