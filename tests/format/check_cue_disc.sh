#!/bin/sh
# Judges on Linux the CUE sheet and BIN that the Wine half saved from the virtual DVD-ROM
# holding in.iso ($1): the sheet names one mode-1 track of raw sectors in disc.bin, and the
# track bchunk cuts from the BIN is in.iso byte for byte. Exit 77 (skipped) without the tools
# or without in.iso (no genisoimage at configure time).
dir="$1"
for tool in bchunk cmp; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -f "$dir/in.iso" ] || { echo "no $dir/in.iso: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
[ -f "$dir/disc.cue" ] && [ -f "$dir/disc.bin" ] || { echo "FAIL: the Wine side wrote no disc.cue and disc.bin"; exit 1; }
printf 'FILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' | cmp -s - "$dir/disc.cue" ||
  { echo "FAIL: disc.cue is not the sheet of one mode-1 track:"; cat "$dir/disc.cue"; exit 1; }
work="$dir/cue-judged"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && bchunk "$dir/disc.bin" "$dir/disc.cue" track >/dev/null) || { echo "FAIL: bchunk refused disc.cue"; exit 1; }
cmp "$work/track01.iso" "$dir/in.iso" || { echo "FAIL: bchunk's track01.iso differs from in.iso"; exit 1; }
echo "bchunk's track of disc.cue is in.iso"
judges_end 0
