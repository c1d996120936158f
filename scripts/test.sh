#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; display tests get an Xvfb of their own.
# LYR_SANITIZE=1: the same with AddressSanitizer and UndefinedBehaviorSanitizer, built into
# build-asan/ (or $LYR_SANITIZE_BUILD_DIR), never into the normal build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${LYR_SANITIZE:-0}" = 1 ]; then
    build=${LYR_SANITIZE_BUILD_DIR:-$root/build-asan}
    sanitize=ON
else
    build=${LYR_BUILD_DIR:-$root/build}
    sanitize=OFF
fi
"$root/scripts/install-deps.sh"
LYR_BUILD_DIR=$build "$root/scripts/build.sh" -DLYR_SANITIZE=$sanitize

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    num=$((90 + RANDOM % 100))
    Xvfb ":$num" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    export DISPLAY=":$num"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
export GDK_BACKEND=x11
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
