#!/bin/sh
# Makes the folder that orbx-host turns into an image in the host's tests: files at four
# levels, an empty folder and an empty file, names longer than 8.3 with blanks, mixed case and
# a letter outside ASCII, and files of a few blocks whose sizes are no multiple of 2048.
# Argument: the tree's folder (made anew).
set -eu
tree="$1"
rm -rf "$tree"
mkdir -p "$tree/Documents/Letters 2026/drafts" "$tree/empty folder" "$tree/media"
echo "top level" > "$tree/readme.txt"
: > "$tree/empty.dat"
seq 1 20000 > "$tree/Documents/numbers.txt"
printf 'Dear reader,\n' > "$tree/Documents/Letters 2026/A Rather Long Letter Name.txt"
printf 'caf\303\251\n' > "$tree/Documents/Letters 2026/drafts/caf$(printf '\303\251').txt"
head -c 70001 /dev/urandom > "$tree/media/noise.bin"
head -c 4097 /dev/zero | tr '\0' 'm' > "$tree/media/MixedCase.Bin"
