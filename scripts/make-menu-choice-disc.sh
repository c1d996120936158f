#!/usr/bin/env bash
# Builds an NTSC DVD-Video folder whose menu chooses the sound track and the
# subtitle of the title it plays:
#   OUTDIR/disc/VIDEO_TS  NTSC, 352x240
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   first play -> VMGM menu 1: 0.5 s of colour stripes, the last picture held for good
#                 (pause inf), one button at x 96..255, y 96..159:
#                 audio=1; subtitle=64; jump title 2;  (sound track 2, subtitle 1 shown)
#   title 1:      1 s testsrc, 440 Hz; nothing on the disc leads there
#   title 2:      12 s testsrc; AC-3 "en" 440 Hz and "de" 660 Hz; one subtitle stream,
#                 a bar from 0.5 s to 11.5 s; the disc ends after it (exit)
# At 600 kbit/s title 2 fits the engine's queues whole, so the reader reaches the
# end of the disc a moment after the title starts.
set -euo pipefail

DISC_SCRIPT=make-menu-choice-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-menu-choice-disc.sh OUTDIR"
disc_begin "$1" ffmpeg spumux dvdauthor

export VIDEO_FORMAT=NTSC
FF=(ffmpeg -nostdin -hide_banner -loglevel error -y)
SIZE=352x240
VENC=(-target ntsc-dvd -s "$SIZE" -aspect 4:3 -g 15 -b:v 600k)
AENC=(-c:a ac3 -b:a 64k -ac 2 -ar 48000)

# clip SOURCE SECONDS OUTPUT HZ...: picture and one sound track per tone.
clip() {
    local source=$1 seconds=$2 output=$3
    shift 3
    local inputs=(-f lavfi -i "$source=s=$SIZE:r=30000/1001:d=$seconds") maps=(-map 0:v)
    local n=1 hz
    for hz in "$@"; do
        inputs+=(-f lavfi -i "sine=f=$hz:r=48000:d=$seconds")
        maps+=(-map "$n:a")
        n=$((n + 1))
    done
    run "${FF[@]}" "${inputs[@]}" "${maps[@]}" "${VENC[@]}" "${AENC[@]}" "$output"
}
clip rgbtestsrc 0.5 "$WORK/menu.mpg" 440 &
menu=$!
clip testsrc 1 "$WORK/title1.mpg" 440 &
t1=$!
clip testsrc 12 "$WORK/title2.mpg" 440 660 &
t2=$!
run "${FF[@]}" -f lavfi -i "color=c=black:s=$SIZE,format=rgb24,drawbox=x=96:y=96:w=160:h=64:color=yellow:t=4,colorkey=black:0.01:0" \
    -frames:v 1 "$WORK/highlight.png"
run "${FF[@]}" -f lavfi -i "color=c=black:s=160x24,format=rgb24,drawbox=x=4:y=4:w=152:h=16:color=white:t=fill,colorkey=black:0.01:0" \
    -frames:v 1 "$WORK/subtitle.png"
wait $menu || die "encoding the menu failed (log: $LOG)"
wait $t1 || die "encoding title 1 failed (log: $LOG)"
wait $t2 || die "encoding title 2 failed (log: $LOG)"

cat >"$WORK/menu.xml" <<XML
<subpictures format="NTSC">
  <stream>
    <spu start="00:00:00.00" force="yes" highlight="highlight.png" select="highlight.png">
      <button name="b1" x0="96" y0="96" x1="256" y1="160"/>
    </spu>
  </stream>
</subpictures>
XML
cat >"$WORK/subtitle.xml" <<XML
<subpictures format="NTSC">
  <stream>
    <spu start="00:00:00.50" end="00:00:11.50" image="subtitle.png" xoffset="96" yoffset="200"/>
  </stream>
</subpictures>
XML
(
    cd "$WORK"
    run_spumux menu.xml menu.mpg menu-spu.mpg
    run_spumux subtitle.xml title2.mpg title2-spu.mpg
)

cat >"$WORK/dvd.xml" <<XML
<dvdauthor dest="$OUT/disc" format="ntsc">
  <vmgm>
    <fpc>jump vmgm menu 1;</fpc>
    <menus>
      <video format="ntsc" aspect="4:3"/>
      <pgc entry="title">
        <button name="b1">audio=1; subtitle=64; jump title 2;</button>
        <vob file="$WORK/menu-spu.mpg" pause="inf"/>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3"/>
      <audio lang="en"/>
      <audio lang="de"/>
      <subpicture lang="en"/>
      <pgc>
        <vob file="$WORK/title1.mpg"/>
      </pgc>
      <pgc>
        <vob file="$WORK/title2-spu.mpg"/>
        <post>exit;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
run dvdauthor -x "$WORK/dvd.xml"
disc_check_folder

disc_finish
