#!/bin/sh
# Judges on Linux a BIN that disc_tests wrote or read: bchunk extracts the BIN's first
# track as the CUE sheet describes it, and cmp finds it equal to the reference. Exit 77
# (skipped) when bchunk is not installed or the outside input named by the fourth argument
# (a genisoimage image, a file of the shared test data) is not there.
bin="$1"; cue="$2"; reference="$3"; input="$4"
command -v bchunk >/dev/null 2>&1 || { echo "bchunk not found"; exit 77; }
command -v cmp >/dev/null 2>&1 || { echo "cmp not found"; exit 77; }
[ -n "$input" ] && [ -f "$input" ] || { echo "no input '$input': skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
for f in "$bin" "$cue" "$reference"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
done
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
bchunk "$bin" "$cue" "$out/track" || exit 1
[ -f "$out/track01.iso" ] || { echo "bchunk wrote no track01.iso"; ls "$out"; exit 1; }
cmp "$out/track01.iso" "$reference"
judges_end $?
