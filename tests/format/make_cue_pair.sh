#!/bin/sh
# Makes the inputs of the CUE/BIN writer pair in $2: genisoimage's in.iso (when $1 names the
# tool) and a mixed sheet, mixed.cue over mixed.bin: a mode-1 track of random raw sectors
# and an audio track with a two-second pregap, 20,000 sectors in all.
set -e
genisoimage="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir/src"
if [ -n "$genisoimage" ]; then
  printf 'the CUE pair\n' > "$dir/src/readme.txt"
  head -c 200000 /dev/urandom > "$dir/src/payload.bin"
  "$genisoimage" -quiet -V CUEPAIR -o "$dir/in.iso" "$dir/src"
fi
head -c $((20000 * 2352)) /dev/urandom > "$dir/mixed.bin"
printf 'FILE "mixed.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 03:00:00\n    INDEX 01 03:02:00\n' > "$dir/mixed.cue"
rm -rf "$dir/src"
