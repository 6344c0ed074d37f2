#!/bin/sh
# What the enumerator and the detection found must be what the Linux tools find: volume
# names as isoinfo's "Volume id" and udfinfo's "lvid=", the UDF tree of test-udf1.iso with
# sizes and times as 7zz lists it and bytes as it extracts them, the regions as udfinfo lays
# them out, the boot image's "Load LBA" as dumpet shows it, and a continued volume's
# disc-information sector as isoinfo reads the data preparer.
. "$(dirname "$0")/../support/judges.sh"
out=$1 images=$2 eltorito=$3
for tool in isoinfo udfinfo 7zz; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
[ -f "$out/volumes.txt" ] && [ -f "$out/udf.list" ] && [ -f "$out/regions.txt" ] || {
  echo "the Wine side wrote nothing"; exit 1; }
status=0
fail() { echo "$1"; status=1; }

# Which volumes an image of another maker holds is read from its descriptors, so that each
# judge is asked only about a volume that is there and any warning it gives fails the check.
has_iso() { [ "$(dd if="$1" bs=2048 skip=16 count=1 2>/dev/null | head -c 6 | tail -c 5)" = CD001 ]; }
has_udf() { dd if="$1" bs=2048 skip=16 count=16 2>/dev/null | grep -aq 'NSR0[23]'; }
expected=""
for image in test-udf1.iso joliet.iso copying.iso udf102.iso; do
  iso="" joliet=0 udf=""
  if has_iso "$images/$image"; then
    descriptors=$(isoinfo -d -i "$images/$image")
    iso=$(printf '%s\n' "$descriptors" | sed -n 's/^Volume id: //p')
    joliet=$(printf '%s\n' "$descriptors" | grep -c '^Joliet')
  fi
  has_udf "$images/$image" && udf=$(udfinfo "$images/$image" | sed -n 's/^lvid=//p')
  [ "$joliet" != 0 ] && expected="$expected$image joliet $iso
"
  [ -n "$iso" ] && expected="$expected$image iso9660 $iso
"
  [ -n "$udf" ] && expected="$expected$image udf $udf
"
done
[ "$expected" = "$(cat "$out/volumes.txt")
" ] || fail "volumes: the tools show:
$expected
the enumerator found:
$(cat "$out/volumes.txt")"

image=$images/test-udf1.iso
listed=$(TZ=UTC judge_7zz l -tudf "$image" | awk '$3 ~ /^\.\.\.\.\./ {print $1, $2, $4, $6}')
[ "$listed" = "$(cat "$out/udf.list")" ] || fail "test-udf1.iso: 7zz lists:
$listed
the enumerator found:
$(cat "$out/udf.list")"
x=$out/extracted
rm -rf "$x" && mkdir -p "$x" && judge_7zz x -tudf -y -o"$x" "$image" >/dev/null || fail "7zz x failed"
while read -r day time size name; do
  cmp -s "$x/$name" "$out/files/$name" || fail "$name: bytes differ"
done < "$out/udf.list"

# udfinfo's structures of test-udf1.iso: each anchor and the partition space is a region of
# its kind, and the recognition sequence (which udfinfo counts from block 16) is kind 3.
info=$(udfinfo "$image")
region() { grep -qx "$1 $2 $3" "$out/regions.txt" || fail "no region of kind $1 at $2 ($3 blocks)"; }
vrs=$(printf '%s\n' "$info" | sed -n 's/^start=\([0-9]*\), blocks=\([0-9]*\), type=VRS$/\1 \2/p')
region 3 $vrs
set -- $(printf '%s\n' "$info" | sed -n 's/^start=\([0-9]*\), blocks=1, type=ANCHOR$/\1/p')
region 1 "$1" 1
region 2 "$2" 1
pspace=$(printf '%s\n' "$info" | sed -n 's/^start=\([0-9]*\), blocks=\([0-9]*\), type=PSPACE$/\1 \2/p')
region 4 $pspace
region 0 0 16
revision=$(printf '%s\n' "$info" | sed -n 's/^udfrev=\([0-9]*\)\.\([0-9]*\)$/\1\2/p' | sed 's/^0*//')
[ "$revision" = "$(cat "$out/revision.txt")" ] || fail "udfrev $revision, the detection found $(cat "$out/revision.txt")"
blocks=$(printf '%s\n' "$info" | sed -n 's/^blocks=//p')
last=$(awk '{ end = $2 + $3 } END { print end }' "$out/regions.txt")
[ "$last" = "$blocks" ] || fail "the regions end at $last, the volume at $blocks"

if [ -f "$out/boot.txt" ] && command -v dumpet >/dev/null 2>&1; then
  read -r bootImage sector < "$out/boot.txt"
  lba=$(dumpet -i "$bootImage" | sed -n 's/^[[:space:]]*Load LBA:[[:space:]]*\([0-9]*\).*/\1/p' | head -n 1)
  [ "$lba" = "$sector" ] || fail "dumpet: Load LBA $lba, the detection found $sector"
fi

preparer=$(isoinfo -d -i "$out/continued.iso" | sed -n 's/^Data preparer id: VOR-DIF\([0-9A-Fa-f]*\)-.*/\1/p')
[ -n "$preparer" ] && [ "$(echo "$preparer" | tr a-f A-F)" = "$(cat "$out/continued.txt")" ] ||
  fail "continued.iso: isoinfo's data preparer names ${preparer:-nothing}, the detection found $(cat "$out/continued.txt")"

[ $status = 0 ] && echo "the enumerator and the detection agree with isoinfo, udfinfo, 7zz and dumpet"
judges_end $status
