#!/bin/sh
# `orbx-host image` and `write <folder> <drive>` of a tree whose files and a folder are named as
# Windows devices (nul.txt, AUX, CON, PRN.txt, COM1.log, lpt1, a folder aux), as a Linux folder
# may name them: Windows would open those names as the devices. Each file must go in with its
# own bytes and the command end with exit code 0: isoinfo lists the Joliet tree as the
# folder's own, osirrox and 7-Zip extract a tree equal to it (tests/image/check_iso_tree.sh),
# from the image and from the demo's DVD-R.
# Arguments: wine-run.sh, orbx-host.exe, demo.ini, the demo reader's image, a work folder (made
# anew).
set -u
run="$1"; exe="$2"; ini="$3"; reader="$4"; work="$5"
rm -rf "$work"
tree="$work/tree"
mkdir -p "$work/demo" "$tree/aux" || exit 1
cp "$ini" "$reader" "$work/demo/" || exit 1
for name in nul.txt AUX CON PRN.txt COM1.log lpt1 aux/inside.txt; do
  printf 'the bytes of %s\n' "$name" > "$tree/$name"
done
seq 1 3000 > "$tree/Con.dat"

fail=0
made() {
  tr -d '\r' < "$work/raw"; tr -d '\r' < "$work/raw-err"
  [ "$code" = 0 ] || { echo "FAIL: orbx-host $1 ended with $code"; fail=1; return 1; }
}
"$run" "$exe" image "$tree" "$work/devices.iso" --joliet --udf --label DEVICES > "$work/raw" 2> "$work/raw-err"
code=$?
if made image; then
  ISO_VOLUME_ID=DEVICES sh "$(dirname "$0")/../image/check_iso_tree.sh" "$work/devices.iso" "$tree" || fail=1
fi
VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$tree" E: --joliet --label DEVICES \
  < /dev/null > "$work/raw" 2> "$work/raw-err"
code=$?
if made write; then
  ISO_VOLUME_ID=DEVICES sh "$(dirname "$0")/../image/check_iso_tree.sh" "$work/demo/demo-dvdr.img" "$tree" || fail=1
fi
[ $fail = 0 ] && echo "every file named as a device went in with its bytes"
exit $fail
