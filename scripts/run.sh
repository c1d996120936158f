#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lyrandel on the given path,
# or on the generated sample disc when none is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LYR_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
target=${1:-}
if [ -z "$target" ]; then
    [ -f "$build/sample/stamp" ] || "$root/scripts/make-sample-disc.sh" "$build/sample"
    target="$build/sample/disc"
fi
export GDK_BACKEND=x11
if [ ! -x "$build/Lyrandel" ]; then
    echo "The player is not built yet; the sample disc is at $target" >&2
    exit 1
fi
exec "$build/Lyrandel" "$target"
