#!/bin/sh
# Judges a medium the Wine side wrote incrementally to a virtual DVD-R or DVD+R: its saved image must
# equal the source image (cmp) and xorriso must find one track on it.
# Usage: check_dvd_write.sh <iso image> <saved medium>
. "$(dirname "$0")/../support/judges.sh"
command -v cmp >/dev/null 2>&1 || { echo "cmp not installed: skipped"; exit 77; }
command -v xorriso >/dev/null 2>&1 || { echo "xorriso not installed: skipped"; exit 77; }
[ -f "$1" ] || { echo "no test image (genisoimage missing at build time): skipped"; exit 77; }
cmp "$1" "$2" || { echo "the saved medium differs from the image"; exit 1; }
toc=$(xorriso -indev "$2" -toc 2>&1) || { echo "$toc"; echo "xorriso could not read the medium"; exit 1; }
tracks=$(printf '%s\n' "$toc" | grep -c -E '^(ISO|Other) +(session|track) *:')
[ "$tracks" -eq 1 ] || { printf '%s\n' "$toc"; echo "xorriso lists $tracks tracks, not one"; exit 1; }
echo "the medium equals the image ($(wc -c < "$1") bytes) and holds one track"
judges_end 0
