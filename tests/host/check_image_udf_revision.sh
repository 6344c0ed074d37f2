#!/bin/sh
# `orbx-host image --udf-revision` with each of the six revisions: udfinfo reads the revision
# asked for as the volume's write revision, and as its read revision but for 2.60, which UDF
# lets a reader of 2.50 read (its read revision is 2.50), and isoinfo, osirrox and 7zz find the whole tree in the image
# (tests/image/check_iso_tree.sh); the summary line names the revision.
# Arguments: wine-run.sh, orbx-host.exe, the tree to image, a work folder (made anew).
set -u
run="$1"; exe="$2"; tree="$3"; work="$4"
here=$(dirname "$0")
. "$here/../support/judges.sh"
PATH=$PATH:/usr/sbin:/sbin
command -v udfinfo >/dev/null 2>&1 || { echo "udfinfo not found: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
fail=0
for pair in 1.02:1.02 1.50:1.50 2.00:2.00 2.01:2.01 2.50:2.50 2.60:2.50; do
  revision=${pair%%:*}; read=${pair#*:}
  iso="$work/udf-$revision.iso"
  "$run" "$exe" image "$tree" "$iso" --joliet --udf-revision $revision < /dev/null > "$work/out" 2>&1
  code=$?
  tr -d '\r' < "$work/out"
  [ "$code" = 0 ] || { echo "FAIL: $revision: orbx-host image ended with $code"; fail=1; continue; }
  grep -q "ISO 9660 + Joliet + UDF $revision, " "$work/out" \
    || { echo "FAIL: $revision: the summary line names another revision"; fail=1; }
  udf=$(udfinfo "$iso" 2>&1)
  for field in "udfrev=$read" "udfwriterev=$revision"; do
    printf '%s\n' "$udf" | grep -qx "$field" \
      || { echo "FAIL: $revision: udfinfo shows no $field:"; printf '%s\n' "$udf"; fail=1; }
  done
  sh "$here/../image/check_iso_tree.sh" "$iso" "$tree"
  case $? in
    0) ;;
    77) exit 77 ;;
    *) echo "FAIL: $revision: the image does not hold the tree"; fail=1 ;;
  esac
  rm -f "$iso"
done
[ $fail = 0 ] && echo "every revision as asked, each image with the whole tree"
judges_end $fail
