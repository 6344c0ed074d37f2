#!/bin/sh
# Judges the medium the Wine side wrote through a random-access area: the written blocks laid
# over the medium as it was before (dd conv=notrunc, 2048-byte blocks) must give the medium
# as it is now (cmp).
# Usage: check_ra_area.sh <folder of before.img, medium.img, forty.bin, three.bin, tail.bin, tail.seek>
command -v dd >/dev/null 2>&1 || { echo "dd not installed: skipped"; exit 77; }
command -v cmp >/dev/null 2>&1 || { echo "cmp not installed: skipped"; exit 77; }
dir=$1
for f in before.img medium.img forty.bin three.bin tail.bin tail.seek; do
  [ -f "$dir/$f" ] || { echo "$dir/$f missing: the Wine half did not run"; exit 1; }
done
expected=$(mktemp)
trap 'rm -f "$expected"' EXIT
cp "$dir/before.img" "$expected"
dd if="$dir/forty.bin" of="$expected" bs=2048 seek=0 conv=notrunc status=none || exit 1
dd if="$dir/three.bin" of="$expected" bs=2048 seek=5 conv=notrunc status=none || exit 1
dd if="$dir/tail.bin" of="$expected" bs=2048 seek="$(cat "$dir/tail.seek")" conv=notrunc status=none || exit 1
cmp "$expected" "$dir/medium.img" || { echo "the medium differs from the blocks laid over it"; exit 1; }
echo "the medium equals the old one with the written blocks over it ($(wc -c < "$expected") bytes)"
