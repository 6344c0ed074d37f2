#!/bin/sh
# Compares the volume label that the Wine side read from a virtual CD with the volume id that
# isoinfo reports for the same image. Usage: check_volume_label.sh <label file> <iso image>
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -f "$2" ] || { echo "no test image (genisoimage missing at build time): skipped"; exit 77; }
expected=$(isoinfo -d -i "$2" | sed -n 's/^Volume id: //p')
got=$(sed 's/ *$//' "$1")
if [ "$got" != "$expected" ]; then
  echo "label read: '$got', isoinfo: '$expected'"
  exit 1
fi
echo "volume label '$got' agrees with isoinfo"
