#!/bin/sh
# Judges the disc read as 2048-byte user data over an audio track of 300 blocks and a data
# track at block 600 holding the image: 600 zero blocks (the audio track and the gap) and
# then the image, built with dd, must be what the Wine side read (cmp).
# Usage: check_disc_read.sh <stream the Wine side wrote> <image of the data track>
command -v dd >/dev/null 2>&1 || { echo "dd not installed: skipped"; exit 77; }
command -v cmp >/dev/null 2>&1 || { echo "cmp not installed: skipped"; exit 77; }
[ -n "$2" ] || { echo "no genisoimage image: skipped"; exit 77; }
[ -f "$1" ] || { echo "$1 missing: the Wine half did not run"; exit 1; }
expected=$(mktemp)
trap 'rm -f "$expected"' EXIT
dd if=/dev/zero of="$expected" bs=2048 count=600 status=none || exit 1
dd if="$2" of="$expected" bs=2048 seek=600 conv=notrunc status=none || exit 1
cmp "$expected" "$1" || { echo "the read stream differs from zeros and the image"; exit 1; }
echo "the disc read as user data is 600 zero blocks and the image ($(wc -c < "$expected") bytes)"
