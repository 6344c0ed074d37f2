#!/bin/sh
# `orbx-host image --joliet` with a label of 40 characters, more than the 32 a primary volume
# descriptor holds: the summary line names the label as the image carries it, which isoinfo -d
# reads from the primary volume descriptor as its volume id (the Joliet tree holds another).
# Arguments: wine-run.sh, orbx-host.exe, the tree to image, a work folder (made anew).
set -u
run="$1"; exe="$2"; tree="$3"; work="$4"
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not found: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
rm -rf "$work"
mkdir -p "$work"
label="A label of forty characters, or so it is"
"$run" "$exe" image "$tree" "$work/label.iso" --joliet --label "$label" > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw" > "$work/out"
cat "$work/out"; tr -d '\r' < "$work/raw-err"
[ "$code" = 0 ] || { echo "FAIL: orbx-host image ended with $code"; exit 1; }
said=$(sed -n 's/^.*label\.iso: .*, label "\(.*\)"$/\1/p' "$work/out")
volume=$(isoinfo -d -i "$work/label.iso" | sed -n 's/^Volume id: //p' | sed 's/ *$//')
echo "summary: '$said', isoinfo: '$volume'"
fail=0
[ -n "$volume" ] || { echo "FAIL: isoinfo finds no volume id"; fail=1; }
[ "$said" = "$volume" ] || { echo "FAIL: the summary names '$said', the image holds '$volume'"; fail=1; }
[ "$said" != "$label" ] || { echo "FAIL: the label went into the primary volume descriptor whole"; fail=1; }
judges_end $fail
