#!/bin/sh
# `orbx-host erase` and `write --erase` on the demo's CD-RW, each step a process of its own:
# an image written to the blank disc; a second write without --erase refused, the disc left
# as it was; `erase` sends one quick BLANK and the next process finds the disc blank; `write
# --erase --full` sends a BLANK of the whole disc before its first WRITE, and the disc then holds
# the image. The recorder's command log is read after each step. Arguments: the Wine wrapper,
# orbx-host.exe, the work folder (made anew), demo.ini and an ISO image.
set -u
run="$1"; exe="$2"; work="$3"; ini="$4"; iso="$5"
rm -rf "$work" && mkdir -p "$work" || exit 1
sed '/^Image=demo-cdrw.img/a CommandLog=cdrw.log' "$ini" > "$work/demo.ini" && cp "$iso" "$work/demo.iso" || exit 1
export VOR_SPTI_SCENARIO="$work/demo.ini"
log="$work/cdrw.log"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
bytes=$(stat -c %s "$iso")

fail=0
step() {
  what="$1"; code="$2"; pattern="$3"; shift 3
  rm -f "$log"
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  got=$?
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  printf '%s: exit %s\n' "$what" "$got"
  sed 's/^/    /' "$out/said"
  [ "$got" = "$code" ] || { echo "FAIL: $what: exit code $code expected, got $got"; fail=1; }
  grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; fail=1; }
}
# The BLANK commands of the log, as "<line> <blanking type>"; the line of its first WRITE (10 or 12).
blanks() { grep -n '^CDB a1' "$log" 2>/dev/null | sed -E 's/^([0-9]+):CDB a1(..).*/\1 \2/' | while read -r n b; do echo "$n $(( 0x$b & 7 ))"; done; }
firstWrite() { grep -En '^CDB (2a|aa)' "$log" 2>/dev/null | head -n 1 | cut -d: -f1; }

step "a first write" 0 "^written and verified$" write "$work/demo.iso" F:
cp "$work/demo-cdrw.img" "$out/first.img"
step "a write over it without --erase" 2 "^orbx-host: .*CD-RW in EMUDRV DEMO CD-RW 2\.00 .*--erase" write "$work/demo.iso" F:
[ -z "$(blanks)" ] && [ -z "$(firstWrite)" ] || { echo "FAIL: the refused write erased or wrote"; fail=1; }
cmp -s "$out/first.img" "$work/demo-cdrw.img" || { echo "FAIL: the refused write changed the disc"; fail=1; }

step "the erase" 0 "^erased$" erase F:
[ "$(blanks | cut -d' ' -f2)" = 1 ] || { echo "FAIL: expected one BLANK of type 1 (quick), got: $(blanks)"; fail=1; }
[ -z "$(firstWrite)" ] || { echo "FAIL: the erase wrote"; fail=1; }
step "the disc in the next process" 0 "^disc: +CD-RW, blank" disc F:

step "a write onto the erased disc" 0 "^written and verified$" write "$work/demo.iso" F:
step "a write after a full erase" 0 "^written and verified$" write "$work/demo.iso" F: --erase --full
set -- $(blanks)
[ $# = 2 ] && [ "$2" = 0 ] || { echo "FAIL: expected one BLANK of type 0 (the whole disc), got: $*"; fail=1; }
[ $# = 2 ] && [ -n "$(firstWrite)" ] && [ "$1" -lt "$(firstWrite)" ] \
  || { echo "FAIL: the BLANK does not come before the first WRITE"; fail=1; }
head -c "$bytes" "$work/demo-cdrw.img" | cmp -s - "$iso" || { echo "FAIL: the disc does not hold the image"; fail=1; }
exit $fail
