#!/bin/sh
# Makes the discs that the file-system copy reads: fsc.iso (UDF, Joliet and ISO 9660 with an
# El Torito boot image, label SRC) from the tree fsc/, and plain ISO 9660 discs whose names
# need level 1 (files only, and with folders), level 2 (a 20-character name) or more (lower
# case kept). Argument: the folder (made anew).
set -eu
dir="$1"
rm -rf "$dir"
mkdir -p "$dir/fsc/docs/deep" "$dir/fsc/empty" "$dir/l1" "$dir/l1dirs/SUB" "$dir/l2" "$dir/lower"
seq 1 2000 | head -c 6144 > "$dir/fsc/boot.img"
echo "top level" > "$dir/fsc/readme.txt"
seq 1 3000 > "$dir/fsc/docs/numbers.txt"
echo "deep note" > "$dir/fsc/docs/deep/note.txt"
head -c 10000 /dev/zero | tr '\0' 'b' > "$dir/fsc/blocks.bin"
genisoimage -quiet -J -udf -V SRC -b boot.img -no-emul-boot -o "$dir/fsc.iso" "$dir/fsc"
echo one > "$dir/l1/README.TXT"
echo two > "$dir/l1/DATA_10.BIN"
genisoimage -quiet -V L1 -o "$dir/l1.iso" "$dir/l1"
echo one > "$dir/l1dirs/README.TXT"
echo two > "$dir/l1dirs/SUB/INNER.TXT"
genisoimage -quiet -V L1DIRS -o "$dir/l1dirs.iso" "$dir/l1dirs"
echo one > "$dir/l2/TWENTY_CHARACTERS.TX"
genisoimage -quiet -iso-level 2 -V L2 -o "$dir/l2.iso" "$dir/l2"
echo one > "$dir/lower/readme.txt"
genisoimage -quiet -allow-lowercase -V LOWER -o "$dir/lower.iso" "$dir/lower" 2>/dev/null
