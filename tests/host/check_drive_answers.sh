#!/bin/sh
# `orbx-host write` onto recorders that answer as real drives do on the way: a unit attention
# once after a reset or a medium change, a drive that becomes ready, a flush refused while the
# drive is busy, a medium error on every WRITE. Each row runs in a process of its own over a
# recorder that remembers its disc; "write" checks the exit code and what the program said,
# "judge" has a new process read each disc and compares its blocks with the image: a row that
# wrote holds the image on a disc closed as asked, a failed one is left as open as the medium
# allows.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder, the image, and write or judge.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"; mode="$5"
[ -f "$iso" ] || { echo "no image to write: $iso"; exit 1; }
bytes=$(stat -c %s "$iso")
blocks=$((bytes / 2048))
# An overwrite medium has room to spare, in whole clusters of 32 blocks as a BD-RE has them.
capacity=$(( (blocks + 256 + 31) / 32 * 32 ))
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
[ "$mode" = write ] && { rm -rf "$work" && mkdir -p "$work" || exit 1; }

fail=0
# scenario NAME MEDIUM-LINES [FAULT-LINES]: the recorder of the row, remembering its disc.
scenario() {
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=ANSWERING RW" "Revision=1.00" "DriveLetter=E" \
    "Image=$1.img" "Persist=1" "CommandLog=$1.log" > "$work/$1.ini"
  printf "$2" >> "$work/$1.ini"
  [ -n "${3:-}" ] && { printf '%s\n' "[Adapter0.Target0.Fault0]" >> "$work/$1.ini"; printf "$3" >> "$work/$1.ini"; }
  return 0
}
# host NAME ARGS...: orbx-host over the row's scenario; what it said in $out/said.
host() {
  name="$1"; shift
  VOR_SPTI_SCENARIO="$work/$name.ini" "$run" "$exe" "$@" < /dev/null > "$out/stdout" 2> "$out/stderr"
  code=$?
  # Wine's own diagnostics are not the program's; the progress line returns with CR.
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  return $code
}
# row NAME MEDIUM-LINES FAULT-LINES EXIT SAID STATE HOLDS: with write, the row's write and what
# it said; with judge, the disc's state in a new process and whether it holds the image.
row() {
  name="$1"; medium="$2"; faults="$3"; exitCode="$4"; said="$5"; state="$6"; holds="$7"
  if [ "$mode" = write ]; then
    scenario "$name" "$medium" "$faults"
    case "$medium" in *Formatted=1*) head -c $((capacity * 2048)) /dev/zero > "$work/$name.img" ;; esac
    host "$name" write "$iso" E:
    code=$?
    printf '%s: exit %s: %s\n' "$name" "$code" "$(tail -n 1 "$out/said")"
    [ "$code" = "$exitCode" ] || { echo "FAIL: $name: exit code $code, expected $exitCode"; cat "$out/said"; fail=1; }
    grep -Eq -- "$said" "$out/said" || { echo "FAIL: $name: no line matches: $said"; cat "$out/said"; fail=1; }
    return
  fi
  scenario "$name" "$medium"
  host "$name" disc E:
  code=$?
  printf '%s: %s\n' "$name" "$(grep '^disc:' "$out/said")"
  [ "$code" = 0 ] || { echo "FAIL: $name: the next process finds no disc (exit $code)"; cat "$out/said"; fail=1; }
  grep -q -- "^disc:  *$state\$" "$out/said" || { echo "FAIL: $name: the disc is not: $state"; cat "$out/said"; fail=1; }
  if [ "$holds" = yes ]; then
    head -c "$bytes" "$work/$name.img" | cmp -s - "$iso" || { echo "FAIL: $name: the disc does not hold the image"; fail=1; }
  fi
}

written='^written and verified$'
medium_error='^orbx-host: the write failed: .*KEY: *0?3 ASC: *0?c:? ASCQ: *0?0\b'
# Each medium: its name, the WRITE its road sends (the CD road writes with WRITE (12)) and its lines.
while IFS='|' read -r m op medium; do
  medium=$(printf '%s' "$medium" | sed "s/CAPACITY/$capacity/")
  row "$m-power-on-first-command" "$medium" "Opcode=0x00\nSense=06/29/00\n" 0 "$written" "$m, complete" yes
  row "$m-medium-change-first-command" "$medium" "Opcode=0x00\nSense=06/28/00\n" 0 "$written" "$m, complete" yes
  row "$m-reset-on-a-write" "$medium" "Opcode=$op\nLbaFirst=32\nSense=06/29/00\n" 0 "$written" "$m, complete" yes
  row "$m-becoming-ready" "$medium" "Opcode=0x00\nCount=2\nSense=02/04/01\n" 0 "$written" "$m, complete" yes
  row "$m-flush-while-busy" "$medium" "Kind=NotReadyProgress\nOpcode=0x35\nCount=3\nSense=02/04/08\n" 0 "$written" \
    "$m, complete" yes
  # A disc written once stays appendable after a failed write; one written in place stays as
  # it was formatted.
  case "$m" in DVD+RW|BD-RE) left=complete ;; *) left="appendable, multisession" ;; esac
  row "$m-medium-error-on-every-write" "$medium" "Opcode=$op\nLbaFirst=32\nCount=0\nSense=03/0C/00\n" 1 \
    "$medium_error" "$m, $left" no
done <<MEDIA
CD-R|0xAA|Medium=CD-R\nStatus=blank\n
CD-RW|0xAA|Medium=CD-RW\nStatus=blank\n
DVD-R|0x2A|Medium=DVD-R\nStatus=blank\n
DVD+RW|0x2A|Medium=DVD+RW\nFormatted=1\nStatus=complete\nCapacity=CAPACITY\n
BD-R|0x2A|Medium=BD-R\nStatus=blank\n
BD-RE|0x2A|Medium=BD-RE\nFormatted=1\nStatus=complete\nCapacity=CAPACITY\n
MEDIA
[ $fail = 0 ] && echo "every answer ended as the drive meant it ($mode)"
exit $fail
