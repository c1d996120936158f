#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; display tests get an Xvfb of their own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LYR_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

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
