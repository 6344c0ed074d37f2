#!/bin/sh
# Runs `orbx-host write` where the library refuses or fails the recording with a message of its
# own, row by row: the last line must word it in the program's terms, naming the medium in the
# drive as it is, and show no library function name ("WriteCD:", "CanCDBeWritten:") and no
# disc called a CD that is none. Exit code 1: the drive was used.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder, the image to write.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"
[ -f "$iso" ] || { echo "no image to write: $iso"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
blocks=$(( $(wc -c < "$iso") / 2048 ))

fail=0
n=0
# row WHAT DRIVE-LINES EXPECTED-LAST-LINE
row() {
  what="$1"; drive="$2"; expected="$3"
  n=$((n + 1))
  ini="$work/word$n.ini"
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=WORDED RECORDER" "Revision=1.00" "DriveLetter=E" \
    "Image=word$n.img" > "$ini"
  printf "$drive" >> "$ini"
  : > "$work/word$n.img"
  VOR_SPTI_SCENARIO="$ini" "$run" "$exe" write "$iso" E: < /dev/null > "$out/stdout" 2> "$out/stderr"
  code=$?
  lastLine=$(grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$out/stderr" | tail -n 1 | tr -d '\r')
  printf '%s: exit %s: %s\n' "$what" "$code" "$lastLine"
  [ "$code" = 1 ] || { echo "FAIL: $what: exit code $code, expected 1"; fail=1; }
  printf '%s\n' "$lastLine" | grep -Eq -- "$expected" || { echo "FAIL: $what: expected $expected"; fail=1; }
  printf '%s\n' "$lastLine" | grep -Eq -- 'WriteCD|CanCDBeWritten|CD is' \
    && { echo "FAIL: $what: the library's function text is shown"; fail=1; }
}

row "an image larger than the DVD-R" "Medium=DVD-R\nStatus=blank\nCapacity=$((blocks / 2))\n" \
  "^orbx-host: .*: the image does not fit on the DVD-R in EMUDRV WORDED RECORDER 1\.00$"
row "a CD-R whose drive refuses the cue sheet" \
  "Medium=CD-R\nStatus=blank\n[Adapter0.Target0.Fault0]\nOpcode=0x5D\nCount=0\nSense=05/24/00\n" \
  "^orbx-host: .*: the CD-R in EMUDRV WORDED RECORDER 1\.00 did not take the start of the session \(sense 5/24/00\)$"
# The disc-image creator takes an ISO image onto a blank disc only.
row "an ISO image onto an appendable DVD+R" \
  "Medium=DVD+R\nStatus=appendable\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n" \
  "^orbx-host: the disc does not take the image: the DVD\+R in EMUDRV WORDED RECORDER 1\.00 is not empty$"
# Block 200 reads back changed: the verification names the first block of the piece it
# compared, 192, and the line says so rather than calling it the sector that differs.
row "a CD-R whose block 200 reads changed" "Medium=CD-R\nStatus=blank\nReadFlip=200\n" \
  "^orbx-host: the written disc differs from the image: they differ in the piece that the verification compared from block 192$"
[ $fail = 0 ] && echo "every refusal named the medium in its drive, in the program's words"
exit $fail
