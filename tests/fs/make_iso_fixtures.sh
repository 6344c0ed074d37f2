#!/bin/sh
# The ISO fixtures of the cursor tests, made by genisoimage: a Joliet tree with long, mixed-case
# and spaced names, an empty file and a deep folder; and a level-4 volume whose identifier
# holds the byte 0xE9 ("café.txt" in ISO 8859-1).
set -e
genisoimage=$1 out=$2
rm -rf "$out/joliet-root" "$out/cafe-root"
mkdir -p "$out/joliet-root/docs/sub/deep" "$out/cafe-root"
echo readme > "$out/joliet-root/README.TXT"
seq 1 2000 > "$out/joliet-root/numbers.txt"
echo spaced > "$out/joliet-root/docs/a long file name with spaces.txt"
echo mixed > "$out/joliet-root/docs/MixedCase.Name.txt"
: > "$out/joliet-root/docs/sub/deep/empty.dat"
"$genisoimage" -quiet -J -V FIXTURE -o "$out/joliet-fixture.iso" "$out/joliet-root"
printf 'accented\n' > "$out/cafe-root/$(printf 'caf\351.txt')"
echo plain > "$out/cafe-root/plain.txt"
"$genisoimage" -quiet -iso-level 4 -input-charset iso8859-1 -o "$out/cafe.iso" "$out/cafe-root"
