#!/bin/sh
# The fixtures of the enumerator and detection tests: a genisoimage image with UDF and Joliet
# whose tree holds a file in a folder, a name with a version suffix (written as "A.TXT_1") and
# a folder named outside every ANSI code page; and test-udf1.iso with both anchors zeroed.
set -e
genisoimage=$1 testdata=$2 out=$3
rm -rf "$out/enum-root" "$out/enum.iso" "$out/no-anchors.iso"
mkdir -p "$out/enum-root/DOCS" "$out/enum-root/Ωmega"
head -c 5000 /dev/urandom > "$out/enum-root/DOCS/A.BIN"
echo text > "$out/enum-root/A.TXT"
echo version > "$out/enum-root/A.TXT;1"
echo inside > "$out/enum-root/Ωmega/inside.txt"
"$genisoimage" -quiet -J -udf -input-charset utf-8 -V ENUM -o "$out/enum.iso" "$out/enum-root"
cp "$testdata/libcdio/test-udf1.iso" "$out/no-anchors.iso"
chmod u+w "$out/no-anchors.iso"
for block in 256 444; do
  dd if=/dev/zero of="$out/no-anchors.iso" bs=2048 seek=$block count=1 conv=notrunc 2>/dev/null
done
