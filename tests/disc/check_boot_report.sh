#!/bin/sh
# Judges the boot-image part of a disc report that the Wine side wrote for a bootable image,
# against dumpet's reading of the image's boot catalog: platform, emulation type, load segment,
# load sector count and the image's location.
# Usage: check_boot_report.sh <report> <image>
# Exit 77 (skipped) when xmllint or dumpet is not installed.
for tool in xmllint dumpet; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
. "$(dirname "$0")/../support/judges.sh"
report=$1
image=$2
[ -f "$report" ] || { echo "missing $report: the Wine half did not run"; exit 1; }
xmllint --noout "$report" || exit 1
catalog=$(dumpet -i "$image") || { echo "dumpet could not read $image"; exit 1; }
field() { printf '%s\n' "$catalog" | sed -n "s/^[[:space:]]*$1: *//p" | head -1; }
platform=$(field PlatformId | cut -d' ' -f1)
case "$platform" in
  0x00) platform=x86 ;; 0x01) platform=ppc ;; 0x02) platform=mac ;; 0xef|0xEF) platform=efi ;;
esac
emulation=$(field "Boot Media emulation type")
case "$emulation" in
  "no emulation") emulation=noemulation ;;
esac
segment=$(printf '%d' "$(field "Media load segment" | cut -d' ' -f1)")
sectors=$(field "Load Sectors" | cut -d' ' -f1)
location=$(field "Load LBA" | cut -d' ' -f1)
eltorito='/*[name()="orbx:disc"]/*[name()="orbx:filesystem"]/*[name()="orbx:eltorito"]'
fail=0
expect() {
  got=$(xmllint --xpath "string($eltorito/@$1)" "$report")
  if [ "$got" != "$2" ]; then echo "$1: the report says '$got', dumpet '$2'"; fail=1; fi
}
[ "$(xmllint --xpath "count($eltorito)" "$report")" = 1 ] || { echo "no orbx:eltorito in $report"; exit 1; }
expect platform "$platform"
expect type "$emulation"
expect load-segment "$segment"
expect load-sector-count "$sectors"
expect location "$location"
[ "$fail" = 0 ] && echo "the boot image agrees with dumpet: $platform, $emulation, $sectors sectors at $location"
judges_end $fail
