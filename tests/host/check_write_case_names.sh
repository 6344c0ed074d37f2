#!/bin/sh
# `orbx-host write <folder> <drive> --joliet --udf` of a tree whose names differ only in letter
# case, as a Linux folder holds them: two files, two folders with files of their own, and such
# a pair again below one of those folders. The demo's blank DVD-R must hold every one of them:
# isoinfo lists the Joliet tree as the folder's own, osirrox and 7-Zip extract a tree equal to
# it (tests/image/check_iso_tree.sh).
# Arguments: wine-run.sh, orbx-host.exe, demo.ini, the demo reader's image, a work folder (made
# anew).
set -u
run="$1"; exe="$2"; ini="$3"; reader="$4"; work="$5"
rm -rf "$work"
mkdir -p "$work/demo" "$work/tree/Docs" "$work/tree/docs/deeper/Notes" "$work/tree/docs/deeper/notes" || exit 1
cp "$ini" "$reader" "$work/demo/" || exit 1
tree="$work/tree"
printf 'upper\n' > "$tree/MixedCase.TXT"
printf 'lower, and longer\n' > "$tree/mixedcase.txt"
printf 'in Docs\n' > "$tree/Docs/a.txt"
printf 'in docs\n' > "$tree/docs/b.txt"
seq 1 2000 > "$tree/docs/deeper/Notes/n.txt"
printf 'n\n' > "$tree/docs/deeper/notes/n.txt"
printf 'plain\n' > "$tree/plain.txt"

VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$tree" E: --joliet --udf --label CASES \
  < /dev/null > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw"; tr -d '\r' < "$work/raw-err"
[ "$code" = 0 ] || { echo "FAIL: orbx-host write ended with $code"; exit 1; }
ISO_VOLUME_ID=CASES sh "$(dirname "$0")/../image/check_iso_tree.sh" "$work/demo/demo-dvdr.img" "$tree"
