#!/bin/sh
# Judges the CD-Rs the Wine side wrote track at once: each saved scenario names its medium's
# image, which must equal what was written (cmp); isoinfo must find the ISO image's volume id.
# Usage: check_cd_recording.sh <iso image> <audio raw> <output folder>
. "$(dirname "$0")/../support/judges.sh"
command -v cmp >/dev/null 2>&1 || { echo "cmp not installed: skipped"; exit 77; }
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
{ [ -f "$1" ] && [ -f "$2" ]; } || { echo "no test data (genisoimage or sox missing at build time): skipped"; exit 77; }
out=$3
# The medium's image as the saved scenario gives it, a Windows path on Wine's Z: drive.
medium() {
  sed -n 's/^Image=//p' "$out/$1.ini" | head -n 1 | tr -d '\r' | sed 's/^[Zz]://' | tr '\\' '/'
}
for name in tao-data tao-audio; do
  [ -f "$out/$name.ini" ] || { echo "$name: no saved scenario"; exit 1; }
  grep -q '^Status=complete' "$out/$name.ini" || { echo "$name: the saved medium is not complete"; exit 1; }
done
data=$(medium tao-data)
audio=$(medium tao-audio)
cmp "$1" "$data" || { echo "the track-at-once data disc differs from the image"; exit 1; }
cmp "$2" "$audio" || { echo "the track-at-once audio track differs from sox's samples"; exit 1; }
isoinfo -d -i "$data" | grep -q '^Volume id: ORBX TAO$' || { echo "isoinfo does not find the volume id"; exit 1; }
echo "data disc ($(wc -c < "$1") bytes) and audio track ($(wc -c < "$2") bytes) read back equal"
judges_end 0
