#!/bin/sh
# Judges what the Wine side read from a virtual CD-ROM holding an ISO image: the mode-1 user
# data must equal the image (cmp), and the raw 2352-byte dump with its MODE1/2352 CUE must turn
# back into the image through bchunk. Usage: check_disc_read.sh <iso image> <output folder>
command -v cmp >/dev/null 2>&1 || { echo "cmp not installed: skipped"; exit 77; }
command -v bchunk >/dev/null 2>&1 || { echo "bchunk not installed: skipped"; exit 77; }
[ -f "$1" ] || { echo "no test image (genisoimage missing at build time): skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
out=$2
cmp "$1" "$out/user.iso" || { echo "the user data read differ from the image"; exit 1; }
rm -f "$out"/back*.iso
(cd "$out" && bchunk raw.bin raw.cue back >/dev/null) || { echo "bchunk refused the raw dump"; exit 1; }
cmp "$1" "$out/back01.iso" || { echo "bchunk's image of the raw dump differs from the image"; exit 1; }
echo "user data and raw dump agree with the image ($(wc -c < "$1") bytes)"
judges_end 0
