#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing Lyrandel need.
# Installs whatever is missing; run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    libxine2-dev libxine2-plugins libxine2-misc-plugins libxine2-ffmpeg libxine2-x
    libwxgtk3.2-dev libgtk-3-dev libtinyxml-dev libdvdnav-dev libdvdread-dev
    libswscale-dev libavutil-dev librubberband-dev libfftw3-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxtst-dev libxres-dev
    libgtest-dev
    ffmpeg dvdauthor xvfb xauth x11-utils
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
    xdg-utils
    clang-format
)
# The benchmark peers, only when asked for.
if [ "${LYR_WITH_BENCH:-0}" = 1 ]; then
    PACKAGES+=(libsoundtouch-dev libavfilter-dev sox valgrind mpv)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
