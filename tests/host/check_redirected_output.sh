#!/bin/sh
# `orbx-host image` with its standard output and error redirected to files: the output holds
# the summary line alone, and neither file holds any of the progress line, which belongs to
# a console.
# Arguments: wine-run.sh, orbx-host.exe, the tree to image, a work folder (made anew).
set -u
run="$1"; exe="$2"; tree="$3"; work="$4"
rm -rf "$work"
mkdir -p "$work"
"$run" "$exe" image "$tree" "$work/out.iso" --joliet > "$work/stdout" 2> "$work/stderr"
code=$?
cat "$work/stdout"; cat "$work/stderr"
fail=0
[ "$code" = 0 ] || { echo "FAIL: exit code $code, expected 0"; fail=1; }
lines=$(wc -l < "$work/stdout")
[ "$lines" = 1 ] || { echo "FAIL: standard output holds $lines lines, expected the summary alone"; fail=1; }
grep -Eq 'out\.iso: [0-9]+ bytes, .* files? in .* folders?, ISO 9660 \+ Joliet' "$work/stdout" \
  || { echo "FAIL: standard output holds no summary line"; fail=1; }
for file in stdout stderr; do
  if grep -Eq 'building|saving|%|MB/s' "$work/$file" || [ "$(tr -cd '\r' < "$work/$file" | wc -c)" -gt "$(wc -l < "$work/$file")" ]; then
    echo "FAIL: progress reached standard ${file#std}"; fail=1
  fi
done
exit $fail
