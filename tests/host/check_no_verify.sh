#!/bin/sh
# `orbx-host write --no-verify` onto the demo's DVD-R: the last line says "written" and claims
# no verification, and the recorder's command log holds no READ (10), READ (12) or READ CD of a
# block of the data written; the same write without the option, onto a fresh copy of the
# demo, does read them back, so that the log is shown to catch the reads. Arguments: the Wine
# wrapper, orbx-host.exe, the work folder (made anew), demo.ini and an ISO image.
set -u
run="$1"; exe="$2"; work="$3"; ini="$4"; iso="$5"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
blocks=$(( $(stat -c %s "$iso") / 2048 ))

fail=0
# Reads of the log whose first block lies in the data area, one per line.
dataReads() {
  grep -E '^CDB (28|a8|be)' "$1" | while read -r _ cdb _; do
    lba=$(( 0x$(printf '%s' "$cdb" | cut -c5-12) ))
    [ "$lba" -lt "$blocks" ] && echo "$cdb"
  done
}
write() {
  what="$1"; pattern="$2"; shift 2
  rm -rf "$work" && mkdir -p "$work" || exit 1
  sed '/^Image=demo-dvdr.img/a CommandLog=dvdr.log' "$ini" > "$work/demo.ini" && cp "$iso" "$work/demo.iso" || exit 1
  VOR_SPTI_SCENARIO="$work/demo.ini" "$run" "$exe" write "$work/demo.iso" E: "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  got=$?
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  printf '%s: exit %s\n' "$what" "$got"
  sed 's/^/    /' "$out/said"
  [ "$got" = 0 ] || { echo "FAIL: $what: exit code $got"; fail=1; }
  grep -Eq -- "$pattern" "$out/said" || { echo "FAIL: $what: no line matches: $pattern"; fail=1; }
  cmp -s "$iso" "$work/demo-dvdr.img" || { echo "FAIL: $what: the disc does not hold the image"; fail=1; }
  reads=$(dataReads "$work/dvdr.log" | wc -l)
  echo "    reads of the data area: $reads"
}

write "with verification" "^written and verified$"
[ "$reads" -gt 0 ] || { echo "FAIL: the verified write read nothing of the data area"; fail=1; }
write "with --no-verify" "^written$" --no-verify
[ "$reads" = 0 ] || { echo "FAIL: --no-verify read the data area:"; dataReads "$work/dvdr.log" | head; fail=1; }
exit $fail
