#!/bin/sh
# What the catalog reader found in each image must be what dumpet -i shows; the boot-info
# table's length is the boot file's size, and only the image made with -boot-info-table
# has one.
dir=$1
command -v dumpet >/dev/null 2>&1 || { echo "dumpet not installed: skipped"; exit 77; }
[ -n "$dir" ] && [ -f "$dir/table.iso" ] || { echo "no El Torito images (genisoimage missing at build time): skipped"; exit 77; }
field() { dumpet -i "$2" | sed -n "s/^[[:space:]]*$1:[[:space:]]*\([^ ]*\).*/\1/p" | head -n 1; }
status=0
for name in table plain; do
  [ -f "$dir/$name.found" ] || { echo "the Wine side wrote nothing for $name"; exit 1; }
  iso=$dir/$name.iso
  case "$(dumpet -i "$iso" | sed -n 's/.*emulation type:[[:space:]]*//p')" in
    "no emulation") emulation=0 ;; *1.2*) emulation=1 ;; *1.44*) emulation=2 ;; *2.88*) emulation=3 ;;
    *hard*) emulation=4 ;; *) emulation=unknown ;;
  esac
  if [ "$name" = table ]; then size=$(stat -c %s "$dir/boot.img") mkisofs=1; else size=0 mkisofs=0; fi
  expected=$(printf 'platform %d\nemulation %s\ncount %d\nsegment %d\nrba %d\nsize %d\nmkisofs %d\n' \
    "$(field PlatformId "$iso")" "$emulation" "$(field 'Load Sectors' "$iso")" \
    "$(field 'Media load segment' "$iso")" "$(field 'Load LBA' "$iso")" "$size" "$mkisofs")
  actual=$(cat "$dir/$name.found")
  if [ "$expected" != "$actual" ]; then
    echo "$name: dumpet shows:"; echo "$expected"; echo "the library found:"; echo "$actual"; status=1
  fi
done
[ $status = 0 ] && echo "catalogs agree with dumpet"
exit $status
