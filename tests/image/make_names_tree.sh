#!/bin/sh
# Makes the host tree whose names hold characters that URLs give a meaning: each file holds
# its own name, so a file read under another name shows. Beside the names stand the files that
# such a name would turn into if it were read back unescaped or cut ("q?.txt" as "q",
# "x%41.txt" as "xA.txt", "d%2f" as "d"). Argument: the tree's folder (made anew).
set -eu
tree="$1"
rm -rf "$tree"
mkdir -p "$tree/d%2f" "$tree/d"
for name in 'q?.txt' q 'x%41.txt' xA.txt 'h#1.txt' h 'c:d.txt' '50% off;1.txt' 'Kätzchen.txt' \
            'd%2f/in.txt' d/in.txt; do
  printf '%s' "$name" > "$tree/$name"
done
