#!/usr/bin/env bash
# Builds the sample media that the tests and the run command play:
#   OUTDIR/disc/VIDEO_TS  a small PAL DVD-Video folder
#   OUTDIR/plain.vob      a plain MPEG program stream of about 4 s
#   OUTDIR/stamp          touched last, when everything above is complete
#
# The disc:
#   first play -> VMGM menu 1: a still with two buttons (pause inf); each button is a
#   box drawn at the pixels below (the highlight information stores the right and
#   bottom edges one further: 120,360-320,440 and 400,360-600,440)
#       button 1  x 120..319, y 360..439, green, "1"  -> jump title 1
#       button 2  x 400..599, y 360..439, orange, "2" -> jump title 2
#   highlight: a yellow frame 6 px wide inside the box; select: the same in red
#   title 1: 6 s testsrc, chapters at 0, 2, 4 s; AC-3 "en" 440 Hz and "de" 880 Hz;
#            one "en" subtitle (a white block line) from 0.5 s to 3.5 s
#   title 2: 4 s PAL colour bars, chapters at 0, 2 s; AC-3 "en" 330 Hz and "de" 660 Hz
#   after either title the VMGM menu is called again.
# GOPs are 10 frames so that chapter points fall exactly on the 2 s marks.
# Pictures are drawn with boxes only, so no font is needed.
set -euo pipefail

DISC_SCRIPT=make-sample-disc.sh
DISC_OUTPUTS="disc plain.vob"
. "$(dirname "$0")/disc-common.sh"
[ $# -eq 1 ] || die "usage: make-sample-disc.sh OUTDIR"
disc_begin "$1" ffmpeg spumux dvdauthor

# The encodes are independent: run them side by side, each with its own log.
PIDS=()
spawn() {
    local name=$1
    shift
    (LOG="$WORK/$name.log" && run "$@") &
    PIDS+=($!)
}
join() {
    local pid failed=0
    for pid in "${PIDS[@]}"; do
        wait "$pid" || failed=1
    done
    PIDS=()
    [ $failed -eq 0 ] || die "an encoding step failed (logs in $WORK)"
}

export VIDEO_FORMAT=PAL
FF=(ffmpeg -nostdin -hide_banner -loglevel error -y)
SIZE=720x576
# DVD-compliant MPEG-2 at a low rate keeps the folder near 1.5 MB.
VENC=(-target pal-dvd -aspect 4:3 -g 10 -b:v 900k)
AENC=(-c:a ac3 -b:a 96k -ac 2 -ar 48000)

# box X Y W H COLOUR: one filled drawbox filter.
box() {
    echo "drawbox=x=$1:y=$2:w=$3:h=$4:color=$5:t=fill"
}

# Seven-segment digit of 40x64 pixels at X Y; SEGS lists segments a..g.
digit() {
    local x=$1 y=$2 segs=$3 colour=$4 out=() s
    for s in $(echo "$segs" | fold -w1); do
        case $s in
            a) out+=("$(box "$x" "$y" 40 8 "$colour")") ;;
            b) out+=("$(box $((x + 32)) "$y" 8 36 "$colour")") ;;
            c) out+=("$(box $((x + 32)) $((y + 28)) 8 36 "$colour")") ;;
            d) out+=("$(box "$x" $((y + 56)) 40 8 "$colour")") ;;
            e) out+=("$(box "$x" $((y + 28)) 8 36 "$colour")") ;;
            f) out+=("$(box "$x" "$y" 8 36 "$colour")") ;;
            g) out+=("$(box "$x" $((y + 28)) 40 8 "$colour")") ;;
        esac
    done
    local IFS=,
    echo "${out[*]}"
}

# Button rectangles: x0 y0 x1 y1, x1 and y1 exclusive, y even for interlace.
B1=(120 360 320 440)
B2=(400 360 600 440)

# --- menu ---------------------------------------------------------------
menu_bg="$(box 0 0 720 576 0x203060)"
menu_bg+=",$(box 60 80 600 24 0x8090b0)"                   # a title stripe
menu_bg+=",$(box "${B1[0]}" "${B1[1]}" 200 80 0x2f7f3f)"    # button 1, green
menu_bg+=",$(box "${B2[0]}" "${B2[1]}" 200 80 0x9f5f1f)"    # button 2, orange
menu_bg+=",$(digit 184 368 bc white)"
menu_bg+=",$(digit 480 368 abged white)"
spawn menu "${FF[@]}" -f lavfi -i "color=c=black:s=$SIZE:r=25:d=0.4,format=rgb24,$menu_bg" \
    -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 0.4 \
    "${VENC[@]}" "${AENC[@]}" "$WORK/menu.mpg"

# Highlight and select masks: a frame around each button on a transparent ground.
frames() {
    local colour=$1
    echo "$(box 0 0 720 576 black),\
drawbox=x=${B1[0]}:y=${B1[1]}:w=200:h=80:color=$colour:t=6,\
drawbox=x=${B2[0]}:y=${B2[1]}:w=200:h=80:color=$colour:t=6,colorkey=black:0.01:0"
}
spawn highlight "${FF[@]}" -f lavfi -i "color=c=black:s=$SIZE,format=rgb24,$(frames yellow)" \
    -frames:v 1 "$WORK/highlight.png"
spawn select "${FF[@]}" -f lavfi -i "color=c=black:s=$SIZE,format=rgb24,$(frames red)" \
    -frames:v 1 "$WORK/select.png"

cat >"$WORK/menu.xml" <<EOF
<subpictures format="PAL">
  <stream>
    <spu start="00:00:00.00" force="yes" highlight="highlight.png" select="select.png">
      <button name="b1" x0="${B1[0]}" y0="${B1[1]}" x1="${B1[2]}" y1="${B1[3]}" right="b2"/>
      <button name="b2" x0="${B2[0]}" y0="${B2[1]}" x1="${B2[2]}" y1="${B2[3]}" left="b1"/>
    </spu>
  </stream>
</subpictures>
EOF

# --- title 1 ------------------------------------------------------------
spawn title1 "${FF[@]}" -f lavfi -i "testsrc=s=$SIZE:r=25:d=6" \
    -f lavfi -i "sine=f=440:r=48000:d=6" -f lavfi -i "sine=f=880:r=48000:d=6" \
    -map 0:v -map 1:a -map 2:a "${VENC[@]}" "${AENC[@]}" "$WORK/title1.mpg"

# The subtitle: a line of white "words" with a dark outline, 360x48 at the bottom.
sub="$(box 0 0 360 48 black)"
for w in "0 100" "112 140" "264 96"; do
    read -r wx ww <<<"$w"
    sub+=",$(box "$wx" 0 "$ww" 48 0x202020),$(box $((wx + 4)) 4 $((ww - 8)) 40 white)"
done
spawn subtitle "${FF[@]}" -f lavfi -i "color=c=black:s=360x48,format=rgb24,$sub,colorkey=black:0.01:0" \
    -frames:v 1 "$WORK/subtitle.png"
cat >"$WORK/subtitle.xml" <<EOF
<subpictures format="PAL">
  <stream>
    <spu start="00:00:00.50" end="00:00:03.50" image="subtitle.png" xoffset="180" yoffset="480"/>
  </stream>
</subpictures>
EOF

# --- title 2 ------------------------------------------------------------
spawn title2 "${FF[@]}" -f lavfi -i "pal75bars=s=$SIZE:r=25:d=4" \
    -f lavfi -i "sine=f=330:r=48000:d=4" -f lavfi -i "sine=f=660:r=48000:d=4" \
    -map 0:v -map 1:a -map 2:a "${VENC[@]}" "${AENC[@]}" "$WORK/title2.mpg"

# --- plain VOB, first encode --------------------------------------------
spawn plain "${FF[@]}" -f lavfi -i "testsrc=s=$SIZE:r=25:d=4" -f lavfi -i "sine=f=440:r=48000:d=4" \
    -map 0:v -map 1:a "${VENC[@]}" "${AENC[@]}" "$WORK/encoded.vob"

join

# spumux resolves image names against the current folder.
(
    cd "$WORK"
    run_spumux menu.xml menu.mpg menu-spu.mpg
    run_spumux subtitle.xml title1.mpg title1-spu.mpg
)

# --- authoring ----------------------------------------------------------
cat >"$WORK/dvd.xml" <<EOF
<dvdauthor dest="$OUT/disc" format="pal">
  <vmgm>
    <fpc>jump vmgm menu 1;</fpc>
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="title">
        <button name="b1">jump title 1;</button>
        <button name="b2">jump title 2;</button>
        <vob file="$WORK/menu-spu.mpg" pause="inf"/>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <audio lang="de"/>
      <subpicture lang="en"/>
      <pgc>
        <vob file="$WORK/title1-spu.mpg" chapters="0,0:02,0:04"/>
        <post>call vmgm menu 1;</post>
      </pgc>
      <pgc>
        <vob file="$WORK/title2.mpg" chapters="0,0:02"/>
        <post>call vmgm menu 1;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
EOF
run dvdauthor -x "$WORK/dvd.xml"
disc_check_folder

# --- plain VOB, final mux ----------------------------------------------
# Players estimate a program stream's length from the pack header's mux rate
# (size / rate), so the header must carry the rate the file really has. The
# remuxed size does not depend on the rate written, so one trial mux measures it.
remux() {
    run "${FF[@]}" -fflags +genpts -i "$WORK/encoded.vob" -map 0:v -map 0:a -c copy \
        -f vob -packetsize 2048 -muxrate "$1" "$2"
}
remux 10080000 "$WORK/trial.vob"
bytes=$(stat -c %s "$WORK/trial.vob")
remux $((bytes * 8 / 4)) "$OUT/plain.vob"
[ -s "$OUT/plain.vob" ] || die "ffmpeg left no plain.vob"

disc_finish
