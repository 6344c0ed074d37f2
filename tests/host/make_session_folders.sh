#!/bin/sh
# Makes the folders of the two-session example: the first session's folder, the second's (one
# file of the same path with other bytes, which replaces the first one's, and one file of its
# own), and the tree the second session must show: the first folder with the second laid
# over it. Argument: the folder that holds them (made anew).
set -eu
top="$1"
rm -rf "$top"
mkdir -p "$top/first/docs" "$top/second/docs"
printf 'from the first session\n' > "$top/first/readme.txt"
printf 'plan, first draft\n' > "$top/first/docs/plan.txt"
seq 1 3000 > "$top/first/docs/kept.txt"
printf 'plan, second draft: longer than the first one\n' > "$top/second/docs/plan.txt"
head -c 5000 /dev/zero | tr '\0' 'n' > "$top/second/new.dat"
mkdir -p "$top/both"
cp -R "$top/first/." "$top/both/"
cp -R "$top/second/." "$top/both/"
