# Shared by the disc generators (sourced, not run): argument and tool checks, the
# work folder and its log, and the checks on what dvdauthor leaves.
# Set DISC_SCRIPT (the generator's name) and DISC_OUTPUTS (what a rebuild removes,
# relative to OUTDIR) before sourcing; then call disc_begin OUTDIR TOOL...

die() {
    echo "$DISC_SCRIPT: $*" >&2
    exit 1
}

# Runs a command with its chatter in the log; on failure shows the log's tail.
run() {
    echo "+ $*" >>"$LOG"
    if ! "$@" >>"$LOG" 2>&1; then
        tail -n 30 "$LOG" >&2
        die "failed: $1 (full log: $LOG)"
    fi
}

# spumux reads its input on stdin and writes the result to stdout; it names images
# relative to the current folder.
run_spumux() {
    local xml=$1 in=$2 out=$3
    echo "+ spumux $xml < $in > $out" >>"$LOG"
    if ! spumux -m dvd "$xml" <"$in" >"$out" 2>>"$LOG"; then
        tail -n 30 "$LOG" >&2
        die "failed: spumux $xml (full log: $LOG)"
    fi
}

# The encoders of the small test discs: PAL 352x288 in 10-frame GOPs, so that
# chapter points fall on whole seconds, and a light stereo AC-3 track.
disc_small_pal_encoders() {
    export VIDEO_FORMAT=PAL
    FF=(ffmpeg -nostdin -hide_banner -loglevel error -y)
    SIZE=352x288
    VENC=(-target pal-dvd -s "$SIZE" -aspect 4:3 -g 10 -b:v 600k)
    AENC=(-c:a ac3 -b:a 64k -ac 2 -ar 48000)
}

# Checks the tools, makes OUT absolute, clears what an earlier run left, and
# opens WORK with its LOG.
disc_begin() {
    [ $# -ge 1 ] || die "usage: $DISC_SCRIPT OUTDIR"
    local out=$1
    shift
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            die "$tool not found (Debian packages ffmpeg, dvdauthor)"
    done
    mkdir -p "$out" || die "cannot create $out"
    OUT=$(cd "$out" && pwd)
    local item
    for item in $DISC_OUTPUTS stamp work; do
        rm -rf "${OUT:?}/$item"
    done
    WORK="$OUT/work"
    mkdir -p "$WORK"
    LOG="$WORK/log.txt"
}

# Fails unless dvdauthor left a whole title set in OUT/disc.
disc_check_folder() {
    local f
    for f in VIDEO_TS.IFO VTS_01_0.IFO VTS_01_1.VOB; do
        [ -s "$OUT/disc/VIDEO_TS/$f" ] || die "dvdauthor left no $f in $OUT/disc/VIDEO_TS"
    done
}

# Authors OUT/disc as a single PAL 4:3 title with one English sound track,
# played from first play; each argument is one <vob .../> of the title's program.
disc_author_title() {
    disc_author_title_with_menu "" "" "$@"
}

# As disc_author_title, with a title menu that shows the clip MENU and holds
# its last picture for good (no buttons), and POST the title's post commands;
# either may be empty (no menus, no post commands).
disc_author_title_with_menu() {
    local menu=$1 post=$2
    shift 2
    {
        cat <<XML
<dvdauthor dest="$OUT/disc" format="pal">
  <vmgm>
    <fpc>jump title 1;</fpc>
XML
        if [ -n "$menu" ]; then
            cat <<XML
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="title">
        <vob file="$menu" pause="inf"/>
      </pgc>
    </menus>
XML
        fi
        cat <<XML
  </vmgm>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <pgc>
XML
        printf '        %s\n' "$@"
        if [ -n "$post" ]; then
            printf '        <post>%s</post>\n' "$post"
        fi
        cat <<XML
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
    } >"$WORK/dvd.xml"
    run dvdauthor -x "$WORK/dvd.xml"
    disc_check_folder
}

# Encodes OUTPUT, a menu clip: 0.4 s of one colour and silence, with the
# generator's FF, SIZE, VENC and AENC.
disc_menu_clip() {
    run "${FF[@]}" -f lavfi -i "color=c=0x203060:s=$SIZE:r=25:d=0.4" \
        -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 0.4 \
        "${VENC[@]}" "${AENC[@]}" "$1"
}

# A lavfi source of LENGTH seconds of sound whose tone tells the chapter: chapters of
# CHAPTER seconds sound 300, 500, 700, ... Hz (100 + 200 n Hz in chapter n).
disc_chapter_tones() {
    local chapter=$1 length=$2
    echo "aevalsrc=0.5*sin(2*PI*(300+200*floor(t/$chapter))*t):s=48000:d=$length"
}

# Removes the work folder and marks OUT complete.
disc_finish() {
    rm -rf "$WORK"
    touch "$OUT/stamp"
}
