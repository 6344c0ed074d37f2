#!/bin/sh
# Runs `orbx-host read`, `copy` and `extract` of a virtual DVD-ROM whose drive fails every
# READ from block 100 on with an unrecovered read error, and `read` of a DVD+RW holding the
# same image whose drive fails alike, row by row (the image has its folders below block 100
# and media/noise.bin across it): each row must end with exit code 1, the step and the
# library's reason in the last line, no line claiming the output was made, and no file of it
# left behind (nor the serializers' temporary files). The copy onto a
# disc fails in its write, before any verification: the writer is not to put zeros in place
# of the blocks it cannot read.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder (made anew), and the reader's
# ISO image.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"
[ -f "$iso" ] || { echo "no image to read: $iso"; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cp "$iso" "$work/source.iso" || exit 1
cat > "$work/faulty.ini" <<'INI'
[Scenario]
Adapters=1

[Adapter0]
Targets=3
MaxTransfer=65536

[Adapter0.Target0]
Vendor=EMUDRV
Product=FAULTY READER
Revision=1.00
DriveLetter=D
Medium=DVD-ROM
Image=source.iso

[Adapter0.Target0.Fault0]
Opcode=0x28
LbaFirst=100
Count=0
Sense=03/11/00

[Adapter0.Target1]
Vendor=EMUDRV
Product=RECORDER
Revision=1.00
DriveLetter=E
Medium=DVD-R
Status=blank
Image=copy-dvdr.img

[Adapter0.Target2]
Vendor=EMUDRV
Product=FAULTY DVD+RW
Revision=1.00
DriveLetter=F
Medium=DVD+RW
Formatted=1
Status=complete
Capacity=8192
Image=source-plusrw.img

[Adapter0.Target2.Fault0]
Opcode=0x28
LbaFirst=100
Count=0
Sense=03/11/00
INI
cp "$work/source.iso" "$work/source-plusrw.img" || exit 1
export VOR_SPTI_SCENARIO="$work/faulty.ini"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
listing() { (cd "$work" && ls -A | grep -v -x -e faulty.ini -e source.iso -e copy-dvdr.img -e source-plusrw.img | sort); }

fail=0
row() {
  what="$1"; said="$2"; shift 2
  "$run" "$exe" "$@" < /dev/null > "$out/stdout" 2> "$out/stderr"
  code=$?
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  lastLine=$(grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$out/stderr" | tail -n 1 | tr -d '\r')
  printf '%s: exit %s: %s\n' "$what" "$code" "$lastLine"
  [ "$code" = 1 ] || { echo "FAIL: $what: exit code $code, expected 1"; cat "$out/said"; fail=1; }
  printf '%s\n' "$lastLine" | grep -Eq -- "^orbx-host: $said: Could not read from disc\. \(Sector [0-9]+\)$" \
    || { echo "FAIL: $what: the last line is not \"$said\" for the unreadable sector"; fail=1; }
  grep -Eq 'written|bytes' "$out/said" && { echo "FAIL: $what: said the output was made"; fail=1; }
  left=$(listing)
  [ -z "$left" ] || { echo "FAIL: $what: left behind: $left"; fail=1; rm -f "$work/out".*; }
}

row "read into an ISO image" "cannot write .*out\.iso" read D: "$work/out.iso"
row "read of a DVD+RW up to the end of its volume" "cannot write .*out\.iso" read F: "$work/out.iso"
row "copy into a CUE sheet" "cannot write .*out\.cue" copy D: "$work/out.cue"
row "copy into a .vordisc file" "cannot write .*out\.vordisc" copy D: "$work/out.vordisc"
row "copy onto a blank DVD-R" "the write failed" copy D: E:
row "extract of a file across the failing blocks" "cannot read media/noise\.bin in the disc in D: past byte 14336" extract D: media/noise.bin "$work/out.bin"
[ $fail = 0 ] && echo "every read of the failing disc ended with exit code 1 and left no output file"
exit $fail
