#!/bin/sh
# `orbx-host image` over a tree with a sparse file of 4.5 GiB, which ISO 9660 and Joliet
# cannot hold. Without --udf the command refuses before it makes anything (exit code 2),
# naming the file, its size, the reason and --udf. With --udf (and --joliet, which it cannot
# keep) it makes a UDF-only image and says on standard error that the ISO 9660 and Joliet
# trees are left out because of that file; udfinfo and 7-Zip's UDF reader list the file at
# its full size and 7-Zip extracts the small file. The image of 4.5 GiB is deleted as soon as
# it is judged.
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"
rm -rf "$work"
mkdir -p "$work/tree/deep"
trap 'rm -rf "$work"' EXIT
printf 'small\n' > "$work/tree/small.txt"
truncate -s 4831838208 "$work/tree/deep/big.bin" || { echo "SKIP: no sparse file here"; exit 77; }
fail=0

"$run" "$exe" image "$work/tree" "$work/iso.iso" --joliet > "$work/raw" 2>&1
code=$?
tr -d '\r' < "$work/raw" > "$work/said"; cat "$work/said"
[ "$code" = 2 ] || { echo "FAIL: without --udf exit code $code, expected 2"; fail=1; }
grep -Eq 'big\.bin is 4831838208 bytes \(4\.5 GiB\): ISO 9660 and Joliet cannot hold .*--udf' "$work/said" \
  || { echo "FAIL: the refusal does not name the file, its size, the reason and --udf"; fail=1; }
[ ! -e "$work/iso.iso" ] || { echo "FAIL: the refused command left an image"; fail=1; }

"$run" "$exe" image "$work/tree" "$work/udf.iso" --joliet --udf --label "BIGFILE LABEL" > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw" > "$work/out"; tr -d '\r' < "$work/raw-err" > "$work/err"
cat "$work/out"; cat "$work/err"
[ "$code" = 0 ] || { echo "FAIL: with --udf exit code $code, expected 0"; fail=1; }
grep -Eq 'big\.bin is 4831838208 bytes .*leaves out the ISO 9660 and Joliet trees' "$work/err" \
  || { echo "FAIL: standard error does not say which file leaves out the ISO 9660 and Joliet trees"; fail=1; }
# The label is longer than an ISO 9660 label, but no ISO 9660 tree is written to cut it in.
grep -q 'is cut to' "$work/err" && { echo "FAIL: a label cut is reported for an image without an ISO 9660 tree"; fail=1; }
grep -Eq 'udf\.iso: [0-9]+ bytes, 2 files in 1 folder, UDF, label' "$work/out" \
  || { echo "FAIL: the summary does not name UDF alone"; fail=1; }
[ -f "$work/udf.iso" ] || { echo "FAIL: no image"; exit 1; }
size=$(stat -c %s "$work/udf.iso")
[ "$size" -gt 4831838208 ] || { echo "FAIL: the image of $size bytes cannot hold the big file"; fail=1; }

for tool in udfinfo 7zz; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
if udfinfo "$work/udf.iso" > "$work/udfinfo" 2>&1; then
  sed -n '1,12p' "$work/udfinfo"
  grep -q '^label=BIGFILE' "$work/udfinfo" || { echo "FAIL: udfinfo shows no label BIGFILE"; fail=1; }
else
  cat "$work/udfinfo"; echo "FAIL: udfinfo does not take the image"; fail=1
fi
if judge_7zz l -tudf "$work/udf.iso" > "$work/list" 2>&1; then
  grep -E 'big\.bin|small\.txt' "$work/list"
  grep -Eq ' 4831838208 +[0-9]* +deep/big\.bin$' "$work/list" \
    || { echo "FAIL: 7zz does not list deep/big.bin at 4831838208 bytes"; fail=1; }
else
  cat "$work/list"; echo "FAIL: 7zz -tudf does not list the image"; fail=1
fi
# No ISO 9660 or Joliet descriptor stands in the volume descriptor area.
if dd if="$work/udf.iso" bs=2048 skip=16 count=16 2>/dev/null | grep -aq 'CD001'; then
  echo "FAIL: the image still holds an ISO 9660 descriptor"; fail=1
fi
judge_7zz e -tudf -y -o"$work/got" "$work/udf.iso" small.txt > /dev/null
cmp "$work/tree/small.txt" "$work/got/small.txt" || { echo "FAIL: 7zz extracts another small.txt"; fail=1; }
rm -f "$work/udf.iso"
judges_end $fail
