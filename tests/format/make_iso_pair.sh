#!/bin/sh
# Makes the source folder of the ISO pair and genisoimage's image of it: in.iso in $2.
set -e
genisoimage="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir/src/docs/deeper"
printf 'plain text of the first file\n' > "$dir/src/readme.txt"
head -c 300000 /dev/urandom > "$dir/src/payload.bin"
printf 'a file two folders down\n' > "$dir/src/docs/deeper/notes.txt"
: > "$dir/src/docs/empty.dat"
"$genisoimage" -quiet -J -V TESTVOL -o "$dir/in.iso" "$dir/src"
