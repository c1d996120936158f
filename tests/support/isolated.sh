#!/bin/sh
# Runs a test with a fresh HOME and XDG folders, so no stale plug-in cache or
# user file from an earlier run is seen.
home=$1
shift
rm -rf "$home"
mkdir -p "$home/cache" "$home/config" "$home/data"
HOME=$home XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    exec "$@"
