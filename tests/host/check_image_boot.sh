#!/bin/sh
# `orbx-host image --boot` for each emulation, each with another platform: dumpet finds the
# boot catalogue's platform, emulation, load segment 0 (which it calls the load address on
# platforms other than x86), with no emulation 4 load sectors, and with hard disk emulation
# the system type of the image's partition; the sectors from the catalogue's load LBA hold
# the boot image given, whole; isoinfo reads the volume beside the boot record without a
# word on standard error. Images that do not fit their emulation are refused (the second
# table).
# Arguments: wine-run.sh, orbx-host.exe, the tree to image, a work folder (made anew).
set -u
run="$1"; exe="$2"; tree="$3"; work="$4"
. "$(dirname "$0")/../support/judges.sh"
for tool in dumpet isoinfo; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"

# A hard disk image is a disc with a partition table: one partition of type 0x83 from
# sector 1, and the signature. harddisk FILE [PARTITIONS [SIGNATURE]]: as many such entries
# (0 to 4, 1 by default), the signature unless the third argument is "none".
harddisk() {
  head -c 1048576 /dev/urandom > "$1"
  dd if=/dev/zero of="$1" bs=1 seek=446 count=64 conv=notrunc 2>/dev/null
  entry=0
  while [ $entry -lt "${2:-1}" ]; do
    printf '\200\000\002\000\203\000\000\000\001\000\000\000\377\007\000\000' |
      dd of="$1" bs=1 seek=$((446 + 16 * entry)) conv=notrunc 2>/dev/null
    entry=$((entry + 1))
  done
  if [ "${3:-}" = none ]; then
    printf '\000\000' | dd of="$1" bs=1 seek=510 conv=notrunc 2>/dev/null
  else
    printf '\125\252' | dd of="$1" bs=1 seek=510 conv=notrunc 2>/dev/null
  fi
}

fail=0
# emulation platform bytes | dumpet's emulation, its platform id; "-" leaves the option out.
while read -r emulation platform bytes said id; do
  name="$emulation-$platform"; [ "$name" = -- ] && name=default
  img="$work/$name.img"
  if [ "$emulation" = harddisk ]; then harddisk "$img"; else head -c "$bytes" /dev/urandom > "$img"; fi
  set --
  [ "$emulation" = - ] || set -- "$@" --emulation "$emulation"
  [ "$platform" = - ] || set -- "$@" --platform "$platform"
  "$run" "$exe" image "$tree" "$work/$name.iso" --joliet --boot "$img" "$@" < /dev/null > "$work/out" 2>&1
  code=$?
  tr -d '\r' < "$work/out"
  [ "$code" = 0 ] || { echo "FAIL: $name: orbx-host image ended with $code"; fail=1; continue; }
  said=$(echo "$said" | tr _ ' ')
  catalogue=$(dumpet -i "$work/$name.iso")
  echo "$catalogue"
  for line in "PlatformId: $id " "Boot Media emulation type: $said\$" "Media load (segment: 0x0 |address: 0 )"; do
    printf '%s\n' "$catalogue" | grep -qE "$line" || { echo "FAIL: $name: dumpet says no \"$line\""; fail=1; }
  done
  if [ "$emulation" = harddisk ]; then
    printf '%s\n' "$catalogue" | grep -qF "System type: 131 (0x83)" \
      || { echo "FAIL: $name: not the partition's system type"; fail=1; }
  fi
  if [ "$emulation" = - ]; then
    printf '%s\n' "$catalogue" | grep -qF "Load Sectors: 4 " || { echo "FAIL: $name: not 4 load sectors"; fail=1; }
  fi
  # The whole boot image from where the catalogue says it begins.
  lba=$(printf '%s\n' "$catalogue" | sed -n 's/^[[:space:]]*Load LBA: \([0-9]*\) .*/\1/p')
  size=$(wc -c < "$img")
  if [ -n "$lba" ]; then
    dd if="$work/$name.iso" bs=2048 skip="$lba" count=$(((size + 2047) / 2048)) 2>/dev/null | head -c "$size" |
      cmp - "$img" || { echo "FAIL: $name: the image at LBA $lba is not the boot image"; fail=1; }
  else
    echo "FAIL: $name: dumpet names no load LBA"; fail=1
  fi
  isoinfo -d -i "$work/$name.iso" > /dev/null || { echo "FAIL: $name: isoinfo -d"; fail=1; }
  rm -f "$work/$name.iso" "$img"
done <<EOF
- - 2048 no_emulation 0x00
120disk mac 1228800 1.2MB_floppy_diskette_emulation 0x02
144disk efi 1474560 1.44MB_floppy_diskette_emulation 0xef
288disk ppc 2949120 2.88MB_floppy_diskette_emulation 0x01
harddisk x86 - hard_disk_emulation 0x00
EOF
# Images that do not fit their emulation: a floppy's of another size than that floppy's (a
# sector short, a byte over, another floppy's), a hard disk's without a master boot record or
# without exactly one partition in it. Each is refused with exit code 2 in one line that names
# what the image holds, and no image is made.
# emulation, the image (bytes, or partitions for harddisk, "nosignature" for none), what the
# line says after the image's name.
while read -r emulation image said; do
  img="$work/misfit.img"
  case "$emulation:$image" in
    harddisk:nosignature) harddisk "$img" 1 none ;;
    harddisk:*) harddisk "$img" "$image" ;;
    *) head -c "$image" /dev/urandom > "$img" ;;
  esac
  rm -f "$work/misfit.iso"
  "$run" "$exe" image "$tree" "$work/misfit.iso" --boot "$img" --emulation "$emulation" < /dev/null \
    > "$work/out" 2> "$work/err"
  code=$?
  grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$work/err" | tr -d '\r' > "$work/said"
  said=$(echo "$said" | tr _ ' ')
  echo "$emulation $image: exit $code: $(cat "$work/said")"
  [ "$code" = 2 ] || { echo "FAIL: $emulation $image: exit code $code, expected 2"; fail=1; }
  [ "$(wc -l < "$work/said")" = 1 ] && grep -qxF "orbx-host: $img$said" "$work/said" \
    || { echo "FAIL: $emulation $image: not the one line \"$img$said\""; fail=1; }
  [ -s "$work/out" ] && { echo "FAIL: $emulation $image: something went to standard output"; fail=1; }
  [ -e "$work/misfit.iso" ] && { echo "FAIL: $emulation $image: an image was made"; fail=1; }
done <<EOF
120disk 1228288 _holds_1228288_bytes:_120disk_emulation_takes_the_image_of_a_1.2_MB_floppy,_exactly_1228800_bytes
144disk 4096 _holds_4096_bytes:_144disk_emulation_takes_the_image_of_a_1.44_MB_floppy,_exactly_1474560_bytes
144disk 1474561 _holds_1474561_bytes:_144disk_emulation_takes_the_image_of_a_1.44_MB_floppy,_exactly_1474560_bytes
288disk 1474560 _holds_1474560_bytes:_288disk_emulation_takes_the_image_of_a_2.88_MB_floppy,_exactly_2949120_bytes
harddisk nosignature _has_no_master_boot_record_(a_first_sector_that_ends_in_55_AA):_harddisk_emulation_takes_the_image_of_a_disk_whose_master_boot_record_holds_one_partition
harddisk 0 's_master_boot_record_holds_0_partitions:_harddisk_emulation_takes_the_image_of_a_disk_whose_master_boot_record_holds_one_partition
harddisk 2 's_master_boot_record_holds_2_partitions:_harddisk_emulation_takes_the_image_of_a_disk_whose_master_boot_record_holds_one_partition
EOF
[ $fail = 0 ] && echo "every boot record as asked, every misfit refused"
judges_end $fail
