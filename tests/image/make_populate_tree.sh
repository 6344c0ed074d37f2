#!/bin/sh
# Makes the host tree that the population pair fills a volume from: files at three levels,
# an empty folder and a file of a few blocks. Argument: the tree's folder (made anew).
set -eu
tree="$1"
rm -rf "$tree"
mkdir -p "$tree/docs/notes" "$tree/empty" "$tree/media"
echo "top level" > "$tree/readme.txt"
seq 1 3000 > "$tree/docs/numbers.txt"
echo "a note" > "$tree/docs/notes/note1.txt"
printf 'second note\n' > "$tree/docs/notes/note2.txt"
head -c 10000 /dev/zero | tr '\0' 'm' > "$tree/media/blocks.bin"
