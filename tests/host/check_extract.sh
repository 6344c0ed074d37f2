#!/bin/sh
# `orbx-host extract` of files of an image or a drive made of a tree: each file's bytes equal
# the tree's (cmp), among them an empty file, one of several blocks and one whose name holds
# a letter outside ASCII; a path in other letter case finds the file as Windows would; an
# output file that is there already is replaced.
# Arguments: wine-run.sh, orbx-host.exe, the image or drive, the tree, a work folder.
set -u
run="$1"; exe="$2"; source="$3"; tree="$4"; work="$5"
rm -rf "$work"
mkdir -p "$work"
fail=0
n=0
# the path asked for | the tree's file
while IFS='|' read -r path file; do
  n=$((n + 1))
  out="$work/out-$n"
  echo "stale" > "$out"
  "$run" "$exe" extract "$source" "$path" "$out" < /dev/null > "$work/said" 2>&1
  code=$?
  tr -d '\r' < "$work/said"
  [ "$code" = 0 ] || { printf 'FAIL: extract %s ended with %s\n' "$path" "$code"; fail=1; continue; }
  cmp "$tree/$file" "$out" || { printf 'FAIL: extract %s: not the bytes of %s\n' "$path" "$file"; fail=1; }
done <<END
readme.txt|readme.txt
empty.dat|empty.dat
/media/noise.bin|media/noise.bin
Documents\\numbers.txt|Documents/numbers.txt
Documents/Letters 2026/drafts/café.txt|Documents/Letters 2026/drafts/café.txt
MEDIA/mixedcase.bin|media/MixedCase.Bin
END
left=$(find "$work" -type f ! -name 'out-*' ! -name said)
[ -z "$left" ] || { echo "FAIL: files left beside the outputs:"; echo "$left"; fail=1; }
[ $fail = 0 ] && echo "$n files extracted with their bytes"
exit $fail
