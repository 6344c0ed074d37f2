#!/bin/sh
# Judges the start of a virtual BD-RE after a quick erase, as the Wine side saved it: isoinfo
# must find an ISO 9660 volume labelled "EMPTY MEDIA". Usage: check_erased_disc.sh <image>
. "$(dirname "$0")/../support/judges.sh"
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -f "$1" ] || { echo "no saved disc: $1"; exit 1; }
info=$(isoinfo -d -i "$1") || { echo "isoinfo refused the saved disc"; exit 1; }
echo "$info" | grep -q "^Volume id: EMPTY MEDIA$" || { echo "no EMPTY MEDIA volume:"; echo "$info"; exit 1; }
echo "the erased disc carries the empty volume ($(wc -c < "$1") bytes saved)"
judges_end 0
