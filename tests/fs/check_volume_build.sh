#!/bin/sh
# Judges the volumes that fs_tests built (VolumeBuildPair): what isoinfo, xorriso, 7zz,
# dumpet and isovfy read from them must be what the build laid out.
. "$(dirname "$0")/../support/judges.sh"
dir=$1
PATH=$PATH:/usr/sbin:/sbin
for tool in isoinfo xorriso osirrox 7zz dumpet isovfy udfinfo; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
[ -f "$dir/small.iso" ] || { echo "the Wine side wrote no images"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }
has() { # file, expected line (fixed string), description
  printf '%s\n' "$1" | grep -qF -- "$2" || fail "$3: no line '$2'"
}
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }

# Level 1 + Joliet, label DISC, a 6-byte README.TXT.
d=$(isoinfo -d -i "$dir/small.iso")
for line in "Volume id: DISC" "Application id: VORTANIX" "Volume size is: 26" "Joliet with UCS level 3 found"; do
  has "$d" "$line" small.iso
done
p=$(isoinfo -p -i "$dir/small.iso")
has "$p" "Path table starts at block 20, size 10" small.iso
printf '%s\n' "$p" | grep -qE '^ +1: +1 13 *$' || fail "small.iso: root row is not at extent 13: $p"
lba=$(xorriso -indev "$dir/small.iso" -find / -exec report_lba -- | grep "'/README.TXT'")
printf '%s\n' "$lba" | grep -qE ',\s+25 ,\s+1 ,\s+6 ,' || fail "small.iso: README.TXT not at 25, 1 block: $lba"
[ "$(byte "$dir/small.iso" $((16 * 2048)))-$(byte "$dir/small.iso" $((17 * 2048)))-$(byte "$dir/small.iso" $((18 * 2048)))" = 1-2-255 ] \
  || fail "small.iso: sectors 16-18 are not of types 1, 2, 255"
[ "$(od -An -tx1 -j $((17 * 2048 + 88)) -N3 "$dir/small.iso" | tr -d ' ')" = 252f45 ] || fail "small.iso: no UCS-2 level 3 escape"

# The same with a 2,048-byte boot image, no emulation, 4 sectors.
d=$(isoinfo -d -i "$dir/boot.iso")
for line in "El Torito VD version 1 found, boot catalog is in sector 20" "ID 'Vortanix'" "Nsect 4" "Bootoff 102 258" \
            "Volume size is: 259"; do
  has "$d" "$line" boot.iso
done
has "$(isoinfo -p -i "$dir/boot.iso")" "Path table starts at block 22" boot.iso
has "$(dumpet -i "$dir/boot.iso")" "Load LBA: 258 (0x00000102)" boot.iso
xorriso -indev "$dir/boot.iso" -report_el_torito plain | grep "img opts" | grep -q boot-info-table \
  || fail "boot.iso: xorriso sees no boot-info table"

# CD-ROM XA, cut to 2,048-byte sectors on the Wine side.
d=$(isoinfo -d -i "$dir/xa.iso")
has "$d" "System id: CD-RTOS CD-BRIDGE" xa.iso
has "$d" "Volume size is: $(($(stat -c %s "$dir/xa.iso") / 2048))" xa.iso

# A tree of 360 files: every lister sees them all, and every extraction gives their bytes.
isovfy "$dir/tree.iso" 2>&1 | grep -q "No errors found" || fail "tree.iso: isovfy finds errors"
[ "$(isoinfo -l -i "$dir/tree.iso" | grep -c ';1 *$')" = 360 ] || fail "tree.iso: isoinfo -l does not list 360 files"
[ "$(isoinfo -J -l -i "$dir/tree.iso" | grep -c 'a rather long file name number [0-9][0-9]\.txt;1 *$')" = 360 ] \
  || fail "tree.iso: isoinfo -J -l does not list the 360 Joliet names"
judge_7zz l "$dir/tree.iso" | grep -q " 360 files, 24 folders" || fail "tree.iso: 7zz does not list 360 files in 24 folders"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
judge_7zz x -o"$work/7z" "$dir/tree.iso" >/dev/null || fail "tree.iso: 7zz x failed"
osirrox -indev "$dir/tree.iso" -extract / "$work/osirrox" >/dev/null || fail "tree.iso: osirrox -extract failed"
while IFS= read -r path; do
  n=${path##*number }
  n=${n%.txt}
  n=$(expr "$n" + 0)
  { printf '%s' "$path"; head -c $((n * 517)) /dev/zero | tr '\000' "\\$(printf %03o "$n")"; } > "$work/expected"
  for x in 7z osirrox; do
    cmp -s "$work/expected" "$work/$x/$path" || { fail "tree.iso: $x gives another $path"; break 2; }
  done
done < "$dir/tree.txt"

# A continued disc: the maker tag names the disc-information file's sector.
hex=$(cat "$dir/continued.txt")
has "$(isoinfo -d -i "$dir/continued.iso")" "Data preparer id: VOR-DIF$hex-" continued.iso
[ "$(dd if="$dir/continued.iso" bs=2048 skip=$((0x$hex)) count=1 2>/dev/null | head -c 8)" = "VOR--DIF" ] \
  || fail "continued.iso: no disc-information file at sector 0x$hex"

# A file of 4 GiB + 1 byte: one file, two ISO 9660 records.
[ "$(xorriso -indev "$dir/big.iso" -find / -type f | wc -l)" = 1 ] || fail "big.iso: xorriso does not find one file"
xorriso -indev "$dir/big.iso" -find / -exec report_lba -- | grep -q "4294967297 , '/BIG.BIN'" \
  || fail "big.iso: xorriso shows another size"
judge_7zz l "$dir/big.iso" | grep -qE "4294967297 +4294967297 +BIG.BIN" || fail "big.iso: 7zz shows another size"
[ "$(isoinfo -l -i "$dir/big.iso" | grep -c 'BIG.BIN;1')" = 2 ] || fail "big.iso: isoinfo -l does not show two records"

# UDF beside ISO 9660: the descriptor set, the recognition sequence after it, the revision,
# and the UDF tree as 7zz lists and extracts it.
id() { dd if="$1" bs=2048 skip="$2" count=1 2>/dev/null | head -c 6 | tail -c 5; }
for spec in "udf250 1-255 18 NSR03 2.50" "udf102 1-2-255 19 NSR02 1.02"; do
  set -- $spec
  image=$dir/$1.iso
  types=$(byte "$image" $((16 * 2048)))-$(byte "$image" $((17 * 2048)))
  [ "$2" = 1-2-255 ] && types=$types-$(byte "$image" $((18 * 2048)))
  [ "$types" = "$2" ] || fail "$1.iso: descriptor types $types, not $2"
  [ "$(id "$image" $3)/$(id "$image" $(($3 + 1)))/$(id "$image" $(($3 + 2)))" = "BEA01/$4/TEA01" ] \
    || fail "$1.iso: no BEA01/$4/TEA01 at $3"
  has "$(udfinfo "$image")" "udfrev=$5" "$1.iso"
  listed=$(judge_7zz l -tudf -slt "$image" | awk -F' = ' '/^Path = /{p=$2; f=""} /^Folder = /{f=$2} /^Size = /{if (f == "-") print p}' | sort)
  [ "$listed" = "$(sort "$dir/$1.txt")" ] || fail "$1.iso: 7zz lists another UDF tree: $listed"
  rm -rf "$work/$1" && judge_7zz x -tudf -y -o"$work/$1" "$image" >/dev/null || fail "$1.iso: 7zz x -tudf failed"
  while IFS= read -r path; do
    n=${path##*number }
    n=$(expr "${n%.txt}" + 0)
    { printf '%s' "$path"; head -c $((n * 2100)) /dev/zero | tr '\000' "\\$(printf %03o "$n")"; } > "$work/expected"
    cmp -s "$work/expected" "$work/$1/$path" || { fail "$1.iso: 7zz gives another $path"; break; }
  done < "$dir/$1.txt"
done

# UDF only with a boot image: primary, boot record, terminator, then the recognition sequence;
# the ISO root holds the 141-byte README.TXT alone.
image=$dir/udfboot.iso
[ "$(byte "$image" $((16 * 2048)))-$(byte "$image" $((17 * 2048)))-$(byte "$image" $((18 * 2048)))" = 1-0-255 ] \
  || fail "udfboot.iso: sectors 16-18 are not primary, boot record and terminator"
[ "$(id "$image" 19)/$(id "$image" 20)/$(id "$image" 21)" = "BEA01/NSR03/TEA01" ] || fail "udfboot.iso: no sequence at 19"
root=$(isoinfo -l -i "$image" | grep -E ';1 *$')
[ "$(printf '%s\n' "$root" | wc -l)" = 1 ] && printf '%s\n' "$root" | grep -qE ' 141 .*README.TXT;1' \
  || fail "udfboot.iso: the ISO root is not README.TXT of 141 bytes alone: $root"
judge_7zz l -tudf "$image" | grep -qE '10000 +[0-9]+ +DATA.BIN' || fail "udfboot.iso: 7zz lists no DATA.BIN in UDF"

# Joliet and UDF 2.50 without an ISO level: a primary descriptor at 16 before the Joliet one,
# the terminator, the recognition sequence from 19; the Level 1 tree and the Joliet tree
# list the same 24 files, and no tool warns.
image=$dir/jolietudf.iso
[ "$(byte "$image" $((16 * 2048)))-$(byte "$image" $((17 * 2048)))-$(byte "$image" $((18 * 2048)))" = 1-2-255 ] \
  || fail "jolietudf.iso: sectors 16-18 are not primary, Joliet and terminator"
[ "$(id "$image" 19)/$(id "$image" 20)/$(id "$image" 21)" = "BEA01/NSR03/TEA01" ] || fail "jolietudf.iso: no sequence at 19"
silent() { # description, file of a tool's stderr: anything there fails
  [ -s "$2" ] && fail "$1: a tool says on stderr: $(cat "$2")"
}
d=$(isoinfo -d -i "$image" 2>"$work/e-d")
silent "jolietudf.iso: isoinfo -d" "$work/e-d"
for line in "Volume id: DISC" "Joliet with UCS level 3 found"; do
  has "$d" "$line" jolietudf.iso
done
l=$(isoinfo -l -i "$image" 2>"$work/e-l")
silent "jolietudf.iso: isoinfo -l" "$work/e-l"
[ "$(printf '%s\n' "$l" | grep -c ';1 *$')" = 24 ] || fail "jolietudf.iso: isoinfo -l does not list 24 Level 1 files: $l"
j=$(isoinfo -J -l -i "$image" 2>"$work/e-j")
silent "jolietudf.iso: isoinfo -J -l" "$work/e-j"
[ "$(printf '%s\n' "$j" | grep -c 'a rather long file name number [0-9][0-9]\.txt;1 *$')" = 24 ] \
  || fail "jolietudf.iso: isoinfo -J -l does not list the 24 Joliet names"
x=$(xorriso -return_with WARNING 32 -indev "$image" -find / -type f 2>&1) \
  || fail "jolietudf.iso: xorriso warns: $(printf '%s\n' "$x" | grep -E 'WARNING|SORRY|FAILURE|FATAL')"
[ "$(printf '%s\n' "$x" | grep -c "^'/")" = 24 ] || fail "jolietudf.iso: xorriso does not find 24 files: $x"

# Hard-disk emulation: the default entry copies the system type of the image's partition.
image=$dir/harddisk.iso
e=$(dumpet -i "$image" 2>&1) || fail "harddisk.iso: dumpet fails: $e"
has "$e" "Boot Media emulation type: hard disk emulation" harddisk.iso
has "$e" "System type: 12 (0x0c)" harddisk.iso
d=$(isoinfo -d -i "$image" 2>"$work/e-d")
silent "harddisk.iso: isoinfo -d" "$work/e-d"
has "$d" "Sys type C" harddisk.iso

[ $status = 0 ] && echo "the built volumes read as they were laid out"
judges_end $status
