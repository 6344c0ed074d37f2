#!/bin/sh
# Judges the volumes that fs_tests filled through the volume builder and the file-system
# control (VolumeBuilderPair): isoinfo must see the base disc's slice at its old sector with
# nothing written there, the shared file at the same extent, and the directories made by path.
. "$(dirname "$0")/../support/judges.sh"
dir=$1
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -f "$dir/sources.iso" ] && [ -f "$dir/paths.iso" ] || { echo "the Wine side wrote no images"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }

l=$(isoinfo -l -i "$dir/sources.iso")
printf '%s\n' "$l" | grep -E ' 4096 .*\[ *512 00\] +OLD\.BIN;1' >/dev/null || fail "OLD.BIN is not 4096 bytes at 512: $l"
a=$(printf '%s\n' "$l" | grep -E 'A\.TXT;1' | sed -E 's/.*\[ *([0-9]+) 00\].*/\1/')
c=$(printf '%s\n' "$l" | grep -E 'COPY\.TXT;1' | sed -E 's/.*\[ *([0-9]+) 00\].*/\1/')
[ -n "$a" ] && [ "$a" = "$c" ] || fail "COPY.TXT ($c) does not share A.TXT's extent ($a)"
printf '%s\n' "$l" | grep -E ' 3000 .*COPY\.TXT;1' >/dev/null || fail "COPY.TXT is not 3000 bytes: $l"
# The slice's sectors belong to the earlier session: the volume writes nothing there.
size=$(stat -c %s "$dir/sources.iso")
if [ "$size" -gt $((512 * 2048)) ]; then
  nonzero=$(dd if="$dir/sources.iso" bs=2048 skip=512 count=2 2>/dev/null | tr -d '\000' | wc -c)
  [ "$nonzero" -eq 0 ] || fail "sectors 512-513 of sources.iso hold data"
fi

f=$(isoinfo -f -i "$dir/paths.iso")
for p in /A /A/B /A/B/C; do
  printf '%s\n' "$f" | grep -qx "$p" || fail "paths.iso: isoinfo -f does not list $p: $f"
done
judges_end $status
