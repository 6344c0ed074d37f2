#!/bin/sh
# Judges on Linux the media that the main road's creator made through orbx.dll from the
# source tree: each holds the tree (check_iso_tree.sh with the label MAINROAD), isoinfo finds
# Joliet at UCS level 3, and udfinfo reads the UDF revision that was selected: 1.02 by
# default, 2.01 in the second medium; the ISO file that the library's writer saved of the
# first medium's image equals it (cmp). Arguments: the folder of the media, the source tree and
# the tree check. Exit 77 (skipped) when a tool or the tree is missing.
. "$(dirname "$0")/../support/judges.sh"
set -u
dir="$1"; tree="$2"; check="$3"
PATH=$PATH:/usr/sbin:/sbin
for tool in isoinfo udfinfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$tree" ] || { echo "no source tree $tree: skipped"; exit 77; }
status=0
for pair in udf102.iso:1.02 udf201.iso:2.01; do
  medium="$dir/${pair%%:*}"; revision="${pair#*:}"
  [ -f "$medium" ] || { echo "FAIL: the Wine side wrote no $medium"; status=1; continue; }
  ISO_VOLUME_ID=MAINROAD sh "$check" "$medium" "$tree"
  rc=$?
  [ $rc = 77 ] && exit 77
  [ $rc = 0 ] || { echo "FAIL: $medium does not hold the tree"; status=1; }
  isoinfo -d -i "$medium" | grep -q "Joliet with UCS level 3 found" \
    || { echo "FAIL: $medium: isoinfo finds no Joliet at UCS level 3"; status=1; }
  udf=$(udfinfo "$medium" 2>&1)
  printf '%s\n' "$udf" | grep -q "^udfrev=$revision\$" \
    || { echo "FAIL: $medium: udfinfo shows no udfrev=$revision:"; printf '%s\n' "$udf"; status=1; }
done
# The writer's ISO file of the first medium's image is that medium byte for byte.
file="$dir/image-file.iso"
if [ ! -f "$file" ]; then
  echo "FAIL: the Wine side wrote no $file"; status=1
else
  cmp "$file" "$dir/udf102.iso" || { echo "FAIL: the writer's ISO file is not udf102.iso"; status=1; }
  ISO_VOLUME_ID=MAINROAD sh "$check" "$file" "$tree" || { echo "FAIL: $file does not hold the tree"; status=1; }
fi
[ $status = 0 ] && echo "both media hold the tree with the UDF revision asked for; the ISO file is the first"
judges_end $status
