#!/bin/sh
# Judges what the Wine side wrote to a virtual DVD+RW through track 0 and read back from it:
# the medium's image and the track's stream must both hold the genisoimage image over its
# length (cmp), and the medium must show the image's volume id (isoinfo).
# Usage: check_write_road.sh medium|track <folder of medium.img and track0.bin> <image>
. "$(dirname "$0")/../support/judges.sh"
command -v cmp >/dev/null 2>&1 || { echo "cmp not installed: skipped"; exit 77; }
what=$1
dir=$2
image=$3
case $what in
  medium) file=$dir/medium.img ;;
  track) file=$dir/track0.bin ;;
  *) echo "usage: check_write_road.sh medium|track <folder> <image>"; exit 2 ;;
esac
[ -f "$file" ] || { echo "$file missing: the Wine half did not run"; exit 1; }
[ -f "$image" ] || { echo "$image missing"; exit 1; }
length=$(wc -c < "$image")
cmp -n "$length" "$file" "$image" || { echo "$file differs from the image within its $length bytes"; exit 1; }
echo "$file holds the image over its $length bytes"
[ "$what" = medium ] || exit 0
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
expected=$(isoinfo -d -i "$image" | grep '^Volume id:')
found=$(isoinfo -d -i "$file" | grep '^Volume id:')
[ -n "$expected" ] || { echo "the image shows no volume id"; exit 1; }
[ "$found" = "$expected" ] || { echo "the medium shows '$found', the image '$expected'"; exit 1; }
echo "the medium shows the image's $found"
judges_end 0
