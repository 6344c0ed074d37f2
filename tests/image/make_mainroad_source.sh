#!/bin/sh
# Makes the source tree of the main-road image at $1 (replacing what is there) and the ISO
# that genisoimage builds from it at $2: nested folders, names longer than ISO 9660 allows
# (within Joliet's 64 characters), an empty file and an empty folder, a file of several
# MiB, and names outside ASCII that stay within Latin-1 (isoinfo prints Joliet names in
# ISO-8859-1). The bytes are the same on every run.
set -eu
tree="$1"; iso="$2"
rm -rf "$tree"
mkdir -p "$tree/docs/notes/deep/deeper" "$tree/empty folder" "$tree/Ünïcödé"
seq 1 900000 > "$tree/several mebibytes of numbers.txt"
: > "$tree/empty.txt"
printf 'a long name\n' > "$tree/A file name far longer than ISO 9660 level one allows.txt"
seq 3 7 20000 > "$tree/docs/steps.txt"
printf 'deep\n' > "$tree/docs/notes/deep/deeper/bottom.dat"
seq 100 > "$tree/docs/notes/hundred.txt"
printf 'café\n' > "$tree/Ünïcödé/Café crème.txt"
genisoimage -quiet -input-charset utf-8 -J -udf -V MAINROAD -o "$iso" "$tree"
