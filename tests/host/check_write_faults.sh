#!/bin/sh
# Runs `orbx-host write` onto a virtual recorder whose scenario fails a command, row by row:
# each row must end with exit code 1, the drive's sense in the last line the program said, and
# no line saying the disc was written.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder, the image to write, and
# optionally "never-completing": then only the row of a WRITE the drive never completes, which
# takes the library's 150 s of real time.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"; only="${5:-}"
[ -f "$iso" ] || { echo "no image to write: $iso"; exit 1; }
mkdir -p "$work" || exit 1
blocks=$(( $(wc -c < "$iso") / 2048 ))
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT

fail=0
n=0
# row WHAT MEDIUM-LINES FAULT-LINES SENSE-PATTERN
row() {
  what="$1"; medium="$2"; fault="$3"; sense="$4"
  n=$((n + 1))
  ini="$work/fault$n.ini"
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=FAULTY RECORDER" "Revision=1.00" "DriveLetter=E" \
    "Image=fault$n.img" > "$ini"
  printf "$medium" >> "$ini"
  printf '%s\n' "[Adapter0.Target0.Fault0]" >> "$ini"
  printf "$fault" >> "$ini"
  rm -f "$work/fault$n.img"
  case "$medium" in
    *Formatted=1*) head -c $((capacity * 2048)) /dev/zero > "$work/fault$n.img" ;;
  esac
  VOR_SPTI_SCENARIO="$ini" "$run" "$exe" write "$iso" E: < /dev/null > "$out/stdout" 2> "$out/stderr"
  code=$?
  # Wine's own diagnostics are not the program's; the progress line returns with CR.
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  lastLine=$(tail -n 1 "$out/stderr" | tr -d '\r')
  printf '%s: exit %s: %s\n' "$what" "$code" "$lastLine"
  [ "$code" = 1 ] || { echo "FAIL: $what: exit code $code, expected 1"; cat "$out/said"; fail=1; }
  printf '%s\n' "$lastLine" | grep -Eiq -- "$sense" \
    || { echo "FAIL: $what: the last line does not name the sense ($sense)"; fail=1; }
  grep -q 'written' "$out/said" && { echo "FAIL: $what: said the disc was written"; fail=1; }
}

# The sense as the library's messages show it: key, ASC and ASCQ in hex.
medium_error='KEY: *0?3 ASC: *0?c:? ASCQ: *0?0\b|\(3:0C/00\)'
hardware_error='KEY: *0?4 ASC: *0?44:? ASCQ: *0?0\b|\(4:44/00\)'
close_error='KEY: *0?3 ASC: *0?72:? ASCQ: *0?0\b|\(3:72/00\)'
last=$((blocks - 32))

if [ "$only" = never-completing ]; then
  row "DVD-R, a WRITE that never completes" "Medium=DVD-R\nStatus=blank\n" \
    "Kind=Delay\nDelayMs=1\nOpcode=0x2A\nLbaFirst=32\n" 'command 2A .*did not complete within 150 s'
  [ $fail = 0 ] && echo "a WRITE that never completes ended with exit code 1 naming the command and its time-out"
  exit $fail
fi

# Each medium's road, the WRITE it sends (the CD road writes with WRITE (12)) and whether it
# closes with CLOSE TRACK/SESSION (the others end with SYNCHRONIZE CACHE alone). An
# overwrite medium has room to spare, in whole clusters of 32 blocks as a BD-RE has them.
capacity=$(( (blocks + 256 + 31) / 32 * 32 ))
while IFS='|' read -r name op closes medium; do
  row "$name, medium error on the first WRITE" "$medium" "Opcode=$op\nLbaFirst=-150\nLbaLast=0\nCount=0\nSense=03/0C/00\n" \
    "$medium_error"
  row "$name, medium error on the later WRITEs" "$medium" "Opcode=$op\nLbaFirst=32\nCount=0\nSense=03/0C/00\n" \
    "$medium_error"
  row "$name, medium error on the last WRITE" "$medium" "Opcode=$op\nLbaFirst=$last\nCount=0\nSense=03/0C/00\n" \
    "$medium_error"
  row "$name, SYNCHRONIZE CACHE fails" "$medium" "Opcode=0x35\nCount=0\nSense=04/44/00\n" "$hardware_error"
  [ "$closes" = yes ] && row "$name, CLOSE TRACK/SESSION fails" "$medium" "Opcode=0x5B\nCount=0\nSense=03/72/00\n" \
    "$close_error"
done <<ROADS
CD-R|0xAA|no|Medium=CD-R\nStatus=blank\n
DVD-R|0x2A|no|Medium=DVD-R\nStatus=blank\n
DVD+R|0x2A|yes|Medium=DVD+R\nStatus=blank\n
BD-R|0x2A|yes|Medium=BD-R\nStatus=blank\n
DVD+RW|0x2A|yes|Medium=DVD+RW\nFormatted=1\nStatus=complete\nCapacity=$capacity\n
BD-RE|0x2A|no|Medium=BD-RE\nFormatted=1\nStatus=complete\nCapacity=$capacity\n
ROADS
[ $fail = 0 ] && echo "every faulty write ended with exit code 1 and the drive's sense, never written"
exit $fail
