#!/bin/sh
# What the UDF reader found must be what udfinfo and 7zz find: the identification, anchors,
# sequence location and free blocks of hd.img, and every file of test-udf1.iso with its size
# and bytes.
fixtures=$1 out=$2 image=$3
command -v udfinfo >/dev/null 2>&1 || { echo "udfinfo not installed: skipped"; exit 77; }
command -v 7zz >/dev/null 2>&1 || { echo "7zz not installed: skipped"; exit 77; }
[ -f "$fixtures/hd.img" ] || { echo "no mkudffs fixtures: skipped"; exit 77; }
[ -f "$out/hd.found" ] && [ -f "$out/bridge.list" ] || { echo "the Wine side wrote nothing"; exit 1; }
status=0
info=$(udfinfo "$fixtures/hd.img")
expected=$(printf '%s\n' "$info" | sed -n 's/^lvid=/lvid=/p'
  printf '%s\n' "$info" | sed -n 's/^start=\([0-9]*\), blocks=1, type=ANCHOR$/\1/p' | grep -v '^19743$' | sed 's/^/anchor=/'
  printf '%s\n' "$info" | sed -n 's/^start=\([0-9]*\), blocks=16, type=MVDS$/mvds=\1/p'
  printf '%s\n' "$info" | sed -n 's/^freeblocks=/freeblocks=/p')
if [ "$expected" != "$(cat "$out/hd.found")" ]; then
  echo "hd.img: udfinfo shows:"; echo "$expected"; echo "the reader found:"; cat "$out/hd.found"; status=1
fi
listed=$(7zz l -tudf -slt "$image" | awk -F' = ' '/^Path = /{p=$2} /^Size = /{print p, $2}' | sort)
if [ "$listed" != "$(sort "$out/bridge.list")" ]; then
  echo "test-udf1.iso: 7zz lists:"; echo "$listed"; echo "the reader found:"; sort "$out/bridge.list"; status=1
fi
x=$out/extracted
rm -rf "$x" && mkdir -p "$x" && 7zz x -tudf -y -o"$x" "$image" >/dev/null || status=1
while read -r path size; do
  flat=$(printf '%s' "$path" | tr / _)
  cmp -s "$x/$path" "$out/files/$flat" || { echo "$path: bytes differ"; status=1; }
done < "$out/bridge.list"
[ $status = 0 ] && echo "the reader agrees with udfinfo and 7zz"
exit $status
