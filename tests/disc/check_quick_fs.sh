#!/bin/sh
# Judges the quick file-system states that the Wine side found on images of outside tools:
# ISO 9660 present exactly when isoinfo -d calls the image ISO 9660, Joliet exactly when it
# finds a Joliet descriptor, UDF exactly when udfinfo reads the image.
# Usage: check_quick_fs.sh <folder of the .states files the Wine side wrote> <folder of the images>
# Each line of the states: <image> <ISO 9660 state> <UDF state> <Joliet state>; 1 is present.
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
command -v udfinfo >/dev/null 2>&1 || { echo "udfinfo not installed: skipped"; exit 77; }
states=$1
images=$2
failed=0
lines=0
# compare <image> <kind> <detected state> <present or absent by the tool>
compare() {
  if [ "$3" = 1 ]; then found=present; else found=absent; fi
  if [ "$found" != "$4" ]; then
    echo "$1: $2 detected $found, the tools say $4"
    failed=1
  fi
}
while read -r image iso udf joliet; do
  [ -n "$image" ] || continue
  lines=$((lines + 1))
  info=$(isoinfo -d -i "$images/$image" 2>/dev/null)
  if printf '%s\n' "$info" | grep -q "is in ISO 9660 format"; then tool=present; else tool=absent; fi
  compare "$image" "ISO 9660" "$iso" "$tool"
  if printf '%s\n' "$info" | grep -q "Joliet with UCS level"; then tool=present; else tool=absent; fi
  compare "$image" Joliet "$joliet" "$tool"
  if udfinfo "$images/$image" >/dev/null 2>&1; then tool=present; else tool=absent; fi
  compare "$image" UDF "$udf" "$tool"
done <<EOF
$(cat "$states"/*.states 2>/dev/null)
EOF
[ "$lines" -gt 0 ] || { echo "no states in $states: the Wine half did not run"; exit 1; }
[ "$failed" = 0 ] && echo "the states of $lines images agree with isoinfo and udfinfo"
exit $failed
