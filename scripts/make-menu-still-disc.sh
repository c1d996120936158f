#!/usr/bin/env bash
# Builds a DVD-Video folder whose endless menu still leads, through its one
# button, to a title with a timed still:
#   OUTDIR/disc/VIDEO_TS  PAL, 352x288
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   first play -> VMGM menu 1: 0.4 s of colour stripes, the last picture held for good (pause inf),
#                 one button at x 96..255, y 112..175 -> jump title 1
#   title 1:      chapter 1: 1 s testsrc, its last picture held for 2 s
#                 chapter 2: 1 s PAL colour bars; the disc ends after it
#   one AC-3 track, 440 Hz
set -euo pipefail

DISC_SCRIPT=make-menu-still-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-menu-still-disc.sh OUTDIR"
disc_begin "$1" ffmpeg spumux dvdauthor

disc_small_pal_encoders

# clip SOURCE SECONDS OUTPUT: picture and sound.
clip() {
    run "${FF[@]}" -f lavfi -i "$1=s=$SIZE:r=25:d=$2" -f lavfi -i "sine=f=440:r=48000:d=$2" \
        -map 0:v -map 1:a "${VENC[@]}" "${AENC[@]}" "$3"
}
clip rgbtestsrc 0.4 "$WORK/menu.mpg" &
menu=$!
clip testsrc 1 "$WORK/held.mpg" &
held=$!
clip pal75bars 1 "$WORK/after.mpg" &
after=$!
# The button's highlight: a frame on a transparent ground.
run "${FF[@]}" -f lavfi -i "color=c=black:s=$SIZE,format=rgb24,drawbox=x=96:y=112:w=160:h=64:color=yellow:t=4,colorkey=black:0.01:0" \
    -frames:v 1 "$WORK/highlight.png"
wait $menu || die "encoding the menu failed (log: $LOG)"
wait $held || die "encoding the held chapter failed (log: $LOG)"
wait $after || die "encoding the last chapter failed (log: $LOG)"

cat >"$WORK/menu.xml" <<XML
<subpictures format="PAL">
  <stream>
    <spu start="00:00:00.00" force="yes" highlight="highlight.png" select="highlight.png">
      <button name="b1" x0="96" y0="112" x1="256" y1="176"/>
    </spu>
  </stream>
</subpictures>
XML
(cd "$WORK" && run_spumux menu.xml menu.mpg menu-spu.mpg)

cat >"$WORK/dvd.xml" <<XML
<dvdauthor dest="$OUT/disc" format="pal">
  <vmgm>
    <fpc>jump vmgm menu 1;</fpc>
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="title">
        <button name="b1">jump title 1;</button>
        <vob file="$WORK/menu-spu.mpg" pause="inf"/>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <pgc>
        <vob file="$WORK/held.mpg" chapters="0" pause="2"/>
        <vob file="$WORK/after.mpg" chapters="0"/>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
run dvdauthor -x "$WORK/dvd.xml"
disc_check_folder

disc_finish
