#!/bin/sh
# Judges the BD-RE that `orbx-host write <folder> <drive> --udf` wrote (host.BdReUdf.write):
# udfinfo reads the UDF volume from the medium's image with the label given and as many files
# and folders as the tree has. The BD-RE is formatted to its whole capacity, while the volume
# ends where its data end and keeps its last anchors there, so udfinfo finds none at the
# medium's end: a warning judges-kept.txt keeps, the volume being read through its first
# anchor. Arguments: the BD-RE's image and the source tree.
. "$(dirname "$0")/../support/judges.sh"
set -u
medium="$1"; tree="$2"
judges_has udfinfo || { echo "udfinfo not found: skipped"; exit 77; }
[ -f "$medium" ] || { echo "missing $medium"; exit 1; }
fail=0
said=$(PATH=$PATH:/usr/sbin:/sbin udfinfo "$medium" 2>&1) || { echo "FAIL: udfinfo does not read the BD-RE"; fail=1; }
printf '%s\n' "$said" | sed -n '1,24p'
files=$(find "$tree" -type f | wc -l)
folders=$(find "$tree" -mindepth 1 -type d | wc -l)
printf '%s\n' "$said" | grep -qx 'label=BDREUDF' || { echo "FAIL: udfinfo shows no label BDREUDF"; fail=1; }
printf '%s\n' "$said" | grep -qx "numfiles=$files" || { echo "FAIL: udfinfo does not count the tree's $files files"; fail=1; }
# The root is a folder of the volume too.
printf '%s\n' "$said" | grep -qx "numdirs=$((folders + 1))" \
  || { echo "FAIL: udfinfo does not count the tree's $folders folders and the root"; fail=1; }
judges_end $fail
