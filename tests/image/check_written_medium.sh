#!/bin/sh
# Judges on Linux a medium's backing file or an image file that the writer's pairs wrote on
# Wine: it begins with the source image (cmp over the image's length), and the ISO tools find
# the source tree in it (check_iso_tree.sh). Arguments: the written file, the source image, the
# source tree. Exit 77 (skipped) when a tool or the source image is missing.
written="$1"; image="$2"; tree="$3"
command -v cmp >/dev/null 2>&1 || { echo "cmp not found: skipped"; exit 77; }
[ -f "$image" ] || { echo "no $image: skipped"; exit 77; }
[ -f "$written" ] || { echo "missing $written: the Wine half did not write it"; exit 1; }
length=$(wc -c < "$image")
cmp -n "$length" "$written" "$image" || { echo "$written does not begin with $image"; exit 1; }
echo "$written begins with the $length bytes of $image"
exec sh "$(dirname "$0")/check_iso_tree.sh" "$written" "$tree"
