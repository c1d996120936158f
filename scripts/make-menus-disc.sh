#!/usr/bin/env bash
# Builds a DVD-Video folder whose Title, Chapter, Audio and Subtitle menus the
# player's tests read:
#   OUTDIR/disc/VIDEO_TS  PAL, 352x288, no menus
#   OUTDIR/stamp          touched last, when the folder is complete
#
#   first play -> title 1: 30 s testsrc (its counter shows the time), chapters
#                 at 0, 10 and 20 s; AC-3 "en" 440 Hz and "de" 880 Hz;
#                 subtitle streams "en", "en", "fr" and one without a language,
#                 each a bar from 0.5 s to 29.5 s
#   title 2:      10 s PAL colour bars, one chapter; the same two audio tracks
# GOPs are 10 frames so that chapter points fall exactly on the 10 s marks.
set -euo pipefail

DISC_SCRIPT=make-menus-disc.sh
DISC_OUTPUTS="disc"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-menus-disc.sh OUTDIR"
disc_begin "$1" ffmpeg spumux dvdauthor

disc_small_pal_encoders

# title SECONDS VIDEO-SOURCE OUTPUT: video and the two audio tracks.
title() {
    run "${FF[@]}" -f lavfi -i "$2=s=$SIZE:r=25:d=$1" \
        -f lavfi -i "sine=f=440:r=48000:d=$1" -f lavfi -i "sine=f=880:r=48000:d=$1" \
        -map 0:v -map 1:a -map 2:a "${VENC[@]}" "${AENC[@]}" "$3"
}
title 30 testsrc "$WORK/title1.mpg" &
t1=$!
title 10 pal75bars "$WORK/title2.mpg" &
t2=$!
run "${FF[@]}" -f lavfi -i "color=c=black:s=160x24,format=rgb24,drawbox=x=4:y=4:w=152:h=16:color=white:t=fill,colorkey=black:0.01:0" \
    -frames:v 1 "$WORK/subtitle.png"
wait $t1 || die "encoding title 1 failed (log: $LOG)"
wait $t2 || die "encoding title 2 failed (log: $LOG)"

cat >"$WORK/subtitle.xml" <<EOF
<subpictures format="PAL">
  <stream>
    <spu start="00:00:00.50" end="00:00:29.50" image="subtitle.png" xoffset="96" yoffset="240"/>
  </stream>
</subpictures>
EOF
# One subtitle stream per spumux pass; spumux reads stdin, names images
# relative to the current folder.
(
    cd "$WORK"
    in=title1.mpg
    for s in 0 1 2 3; do
        echo "+ spumux -s $s" >>"$LOG"
        spumux -m dvd -s $s subtitle.xml <"$in" >"spu$s.mpg" 2>>"$LOG" ||
            die "failed: spumux -s $s (log: $LOG)"
        in=spu$s.mpg
    done
)

cat >"$WORK/dvd.xml" <<EOF
<dvdauthor dest="$OUT/disc" format="pal">
  <vmgm>
    <fpc>jump title 1;</fpc>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <audio lang="de"/>
      <subpicture lang="en"/>
      <subpicture lang="en"/>
      <subpicture lang="fr"/>
      <subpicture/>
      <pgc>
        <vob file="$WORK/spu3.mpg" chapters="0,0:10,0:20"/>
      </pgc>
      <pgc>
        <vob file="$WORK/title2.mpg"/>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF
run dvdauthor -x "$WORK/dvd.xml"
disc_check_folder

disc_finish
