#!/bin/sh
# `orbx-host image` at ISO 9660 Level 1 (the default, without Joliet or UDF) of a folder whose
# files and folders would share an 8.3 name: the file `documentation` and the folder
# `documents` both start as DOCUMENT, a file `reporting` and a folder `reportings` as
# REPORTIN, and below them the second pair again. Files and folders of one folder share one namespace, and readers
# compare names without the version and the dot of an empty extension: isoinfo must list no
# two entries of one folder under one such name, and osirrox and 7-Zip must extract every file
# with its bytes and every folder (the names are the image's own, so the trees are compared by
# their files' checksums and their folder counts).
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"
for tool in isoinfo osirrox 7zz md5sum; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
export LC_ALL=C
rm -rf "$work"
tree="$work/tree"
mkdir -p "$tree/documents/reportings" "$tree/reportings" || exit 1
printf 'the documentation\n' > "$tree/documentation"
printf 'inside documents\n' > "$tree/documents/inside.txt"
printf 'the report\n' > "$tree/reporting"
seq 1 500 > "$tree/reportings/numbers.txt"
printf 'a report below\n' > "$tree/documents/reporting"
printf 'in reports below\n' > "$tree/documents/reportings/r.txt"

"$run" "$exe" image "$tree" "$work/names.iso" > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw"; tr -d '\r' < "$work/raw-err"
[ "$code" = 0 ] || { echo "FAIL: orbx-host image ended with $code"; exit 1; }

fail=0
isoinfo -f -i "$work/names.iso" > "$work/listed" || fail=1
cat "$work/listed"
sed 's/;1$//; s/\.$//' "$work/listed" | sort | uniq -d > "$work/twice"
[ -s "$work/twice" ] && { echo "FAIL: names listed twice once the version and a last dot are dropped:"; cat "$work/twice"; fail=1; }
[ "$(wc -l < "$work/listed")" = 9 ] || { echo "FAIL: isoinfo lists $(wc -l < "$work/listed") entries, the tree has 9"; fail=1; }

# Every file's bytes, and the number of folders.
contents() { (cd "$1" && find . -type f -exec md5sum {} + | cut -d' ' -f1 | sort; find . -mindepth 1 -type d | wc -l); }
contents "$tree" > "$work/expected"
judge() {
  contents "$2" > "$work/got"
  diff "$work/expected" "$work/got" > /dev/null || { echo "FAIL: $1 extracts other files or folders"; find "$2"; fail=1; }
}
if osirrox -abort_on FAILURE -indev "$work/names.iso" -extract / "$work/osirrox" > "$work/osirrox.log" 2>&1; then
  judge osirrox "$work/osirrox"
else
  cat "$work/osirrox.log"; echo "FAIL: osirrox could not extract"; fail=1
fi
if judge_7zz x -y -o"$work/7zz" "$work/names.iso" > "$work/7zz.log" 2>&1; then
  judge 7zz "$work/7zz"
else
  cat "$work/7zz.log"; echo "FAIL: 7zz could not extract"; fail=1
fi
[ $fail = 0 ] && echo "every file and folder has a name of its own"
judges_end $fail
