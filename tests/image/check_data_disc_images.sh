#!/bin/sh
# Judges the data-disc images that image_tests dumped (DataDiscImagePair): the one-session
# image of the small tree, the same volume laid out at the next track of a CD-R with one
# session, and the fragmented image of two weak streams there.
. "$(dirname "$0")/../support/judges.sh"
dir=$1
PATH=$PATH:/usr/sbin:/sbin
for tool in isoinfo xorriso osirrox; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
[ -f "$dir/sessioned.iso" ] || { echo "the Wine side wrote no images"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One track of 304 blocks; the volume in it is the 26-block tree.
[ "$(stat -c %s "$dir/sessioned.iso")" = 622592 ] || fail "sessioned.iso is not 622,592 bytes"
toc=$(xorriso -indev "$dir/sessioned.iso" -toc 2>&1)
printf '%s\n' "$toc" | grep -qE 'ISO session +: +1 , +0 , +26s , DISC' \
  || fail "sessioned.iso: xorriso -toc shows no session at 0 of 26 blocks: $toc"

# The track at 11,700 read as a reader of the disc reads it.
a=11700
l=$(isoinfo -l -N $a -i "$dir/at-session.iso" 2>&1)
printf '%s\n' "$l" | grep -q 'README.TXT;1' || fail "at-session.iso: isoinfo -l -N $a lists no README.TXT: $l"
printf '%s\n' "$l" | grep -q 'DATA.BIN;1' || fail "at-session.iso: isoinfo -l -N $a lists no DATA.BIN"
d=$(isoinfo -d -N $a -i "$dir/at-session.iso" 2>&1)
printf '%s\n' "$d" | grep -q "Volume id: DISC" || fail "at-session.iso: no volume id DISC: $d"
lbas=$(xorriso -displacement -$a -indev "$dir/at-session.iso" -find / -type f -exec report_lba -- | grep "^File data")
[ "$(printf '%s\n' "$lbas" | grep -c .)" = 2 ] || fail "at-session.iso: xorriso -displacement sees not two files: $lbas"
printf '%s\n' "$lbas" | awk -v a=$a -F, '{ if ($2 + 0 <= a + 16) bad = 1 } END { exit bad }' \
  || fail "at-session.iso: an extent at or below the primary descriptor at $((a + 16)): $lbas"
osirrox -displacement -$a -indev "$dir/at-session.iso" -extract / "$work/x" >/dev/null \
  || fail "at-session.iso: osirrox -extract failed"
for f in README.TXT DATA.BIN; do
  cmp -s "$dir/$f" "$work/x/$f" || fail "at-session.iso: $f extracted differs from its source"
done

# The whole disc: the earlier session at 0, the new one at 11,700. The new volume's space
# counts from sector 0, past every extent it holds and within its track; isoinfo says
# nothing on stderr about either session.
w=$dir/whole-disc.img
size_of() { printf '%s\n' "$1" | sed -n 's/^Volume size is: *//p'; }
d0=$(isoinfo -d -i "$w" 2>"$work/err")
[ -s "$work/err" ] && fail "whole-disc.img: isoinfo -d says on stderr: $(cat "$work/err")"
[ "$(size_of "$d0")" = 26 ] || fail "whole-disc.img: the earlier session's volume size is not 26: $d0"
d1=$(isoinfo -d -T $a -i "$w" 2>"$work/err")
[ -s "$work/err" ] && fail "whole-disc.img: isoinfo -d -T $a says on stderr: $(cat "$work/err")"
printf '%s\n' "$d1" | grep -q "Volume id: DISC" || fail "whole-disc.img: no volume id DISC at $a: $d1"
space=$(size_of "$d1")
track=$(($(stat -c %s "$dir/at-session.iso") / 2048))
[ -n "$space" ] && [ "$space" -gt $((a + 16)) ] && [ "$space" -le $((a + track)) ] \
  || fail "whole-disc.img: volume size $space is not from sector 0 to within the track $a + $track"
l1=$(isoinfo -l -T $a -i "$w" 2>"$work/err")
[ -s "$work/err" ] && fail "whole-disc.img: isoinfo -l -T $a says on stderr: $(cat "$work/err")"
# Each listed extent as "first block, bytes": the size before the date, the block after "[".
ends=$(printf '%s\n' "$l1" | awk '/\[/ { rest = $0; sub(/.*\[ */, "", rest); split(rest, f, " "); print f[1], $5 }')
[ -n "$ends" ] || fail "whole-disc.img: isoinfo -l -T $a lists no extents: $l1"
printf '%s\n' "$ends" | awk -v s="$space" '{ if ($1 + int(($2 + 2047) / 2048) > s) bad = 1 } END { exit bad }' \
  || fail "whole-disc.img: an extent ends past the volume size $space: $ends"

# The fragmented image from the disc's block 0: the session at 11,700.
t=$(isoinfo -l -T $a -i "$dir/fragmented.img" 2>&1)
for f in FIRST.BIN SECOND.BIN README.TXT; do
  printf '%s\n' "$t" | grep -q "$f;1" || fail "fragmented.img: isoinfo -T $a lists no $f: $t"
done
for f in FIRST.BIN SECOND.BIN; do
  isoinfo -T $a -i "$dir/fragmented.img" -x "/$f;1" > "$work/$f"
  cmp -s "$dir/$f" "$work/$f" || fail "fragmented.img: isoinfo -x /$f differs from the stream's bytes"
done
[ $status = 0 ] && echo "the data-disc images read as laid out"
judges_end $status
