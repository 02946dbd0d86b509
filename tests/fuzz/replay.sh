#!/bin/sh
# Writes the seed corpus of a fuzz target with the target itself, then runs
# the target over it and the other folders given.
# replay.sh <target> <seed folder> [target options and folders...]
set -e
target="$1"
seeds="$2"
shift 2
rm -rf "$seeds"
mkdir -p "$seeds"
KORVID_FUZZ_SEEDS="$seeds" "$target"
exec "$target" "$@" "$seeds"
