#!/bin/sh
# Judges the album's CD-Text that the Wine side read through orbx.dll against cdrskin's reading
# of the same packs: the texts of every pack type, of the disc and of each track, in order.
# cdrskin calls the performer "Artist Name" (disc) and "Track NN Artist", the disc's other
# texts by the bare pack name, and pads its labels with blanks; those are mapped to the Wine
# side's "Album <type>" and "Track NN <type>" and runs of blanks squeezed. Block 1 (Latin-1) is
# compared after iconv where the Wine side wrote it.
# Usage: check_cd_text.sh <folder of cdtext-block*.txt> <packs file>
# Exit 77 (skipped) when cdrskin is not installed.
command -v cdrskin >/dev/null 2>&1 || { echo "cdrskin not found: install cdrskin to run this check"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
dir=$1
packs=$2
[ -f "$dir/cdtext-block0.txt" ] || { echo "missing $dir/cdtext-block0.txt: the Wine half did not run"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cdrskin textfile_to_v07t="$packs" > "$work/v07t.txt" || { echo "cdrskin could not read $packs"; exit 1; }
# One file per block: a sheet begins at each "Input Sheet Version" line.
awk -v out="$work/tool" '/^Input Sheet Version/ { block++ } block { print > (out "-" (block - 1) ".txt") }' "$work/v07t.txt"
text_kinds='(Title|Performer|Songwriter|Composer|Arranger|Message)'
normalise() {
  sed -e 's/  */ /g' -e 's/ *$//' \
      -e 's/^Artist Name =/Album Performer =/' \
      -e 's/^\(Songwriter\|Composer\|Arranger\) =/Album \1 =/' \
      -e 's/^Track \([0-9][0-9]\) Artist =/Track \1 Performer =/' |
    grep -E "^(Album|Track [0-9][0-9]) $text_kinds ="
}
fail=0
compared=0
for block in 0 1; do
  ours="$dir/cdtext-block$block.txt"
  [ -f "$ours" ] || { echo "block $block: not written by the Wine side (its code page is not 1252)"; continue; }
  [ -f "$work/tool-$block.txt" ] || { echo "block $block: cdrskin shows no such block"; fail=1; continue; }
  if [ "$block" = 1 ]; then
    iconv -f ISO-8859-1 -t UTF-8 "$work/tool-$block.txt" > "$work/tool-$block.utf8" || { fail=1; continue; }
  else
    cp "$work/tool-$block.txt" "$work/tool-$block.utf8"
  fi
  normalise < "$work/tool-$block.utf8" > "$work/expected-$block.txt"
  sed -e 's/  */ /g' -e 's/ *$//' "$ours" > "$work/got-$block.txt"
  [ -s "$work/expected-$block.txt" ] || { echo "block $block: no texts from cdrskin"; fail=1; continue; }
  if ! diff -u "$work/expected-$block.txt" "$work/got-$block.txt"; then
    echo "block $block: the texts differ from cdrskin's (- cdrskin, + orbx)"
    fail=1
  fi
  compared=$((compared + 1))
done
[ "$fail" = 0 ] && echo "the texts of $compared blocks agree with cdrskin"
judges_end $fail
