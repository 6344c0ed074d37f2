#!/bin/sh
# Judges on Linux the ISO image that the library wrote back from genisoimage's: byte for byte
# with cmp, the volume as isoinfo reads it, the files as 7zz lists them. Exit 77 (skipped)
# without the tools or the images.
. "$(dirname "$0")/../support/judges.sh"
dir="$1"
for tool in cmp isoinfo 7zz; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -f "$dir/in.iso" ] || { echo "no $dir/in.iso (genisoimage missing at configure time): skipped"; exit 77; }
[ -f "$dir/out.iso" ] || { echo "the library wrote no out.iso"; exit 1; }
bad=0
cmp "$dir/in.iso" "$dir/out.iso" || bad=1
sectors=$(( $(wc -c < "$dir/in.iso") / 2048 ))
info=$(isoinfo -d -i "$dir/out.iso")
echo "$info" | grep -q "^Volume id: TESTVOL$" || { echo "isoinfo: no 'Volume id: TESTVOL'"; bad=1; }
echo "$info" | grep -q "^Volume size is: $sectors$" || { echo "isoinfo: no 'Volume size is: $sectors'"; bad=1; }
listing=$(judge_7zz l -tiso "$dir/out.iso") || { echo "7zz cannot list out.iso"; bad=1; }
for name in readme.txt payload.bin docs/deeper/notes.txt docs/empty.dat; do
  echo "$listing" | grep -q "$name\$" || { echo "7zz does not list $name"; bad=1; }
done
[ $bad = 0 ] && echo "out.iso: $sectors sectors, equal to genisoimage's image"
judges_end $bad
