#!/bin/sh
# Judges on Linux the disc report that `orbx-host disc --xml` wrote for the demo reader, whose
# pressed DVD-ROM is an ISO image: well-formed XML, a finalized DVD-ROM of as many blocks as
# the image holds, in one track, with ISO 9660 and Joliet found. Arguments: the report and
# the image. Exit 77 (skipped) without xmllint.
set -u
report="$1"; image="$2"
command -v xmllint >/dev/null 2>&1 || { echo "xmllint not found: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
[ -f "$report" ] || { echo "missing $report"; exit 1; }
[ -f "$image" ] || { echo "missing $image"; exit 1; }
xmllint --noout "$report" || exit 1
blocks=$(( $(stat -c %s "$image") / 2048 ))
value() { xmllint --xpath "string($1)" "$report"; }
fail=0
check() {
  got=$(value "$1")
  [ "$got" = "$2" ] || { echo "FAIL: $1 is '$got', expected '$2'"; fail=1; }
}
check "/*[local-name()='disc']/@type" DVD-ROM
check "/*[local-name()='disc']/@state" finalized
check "/*[local-name()='disc']/@total-blocks" "$blocks"
check "count(//session)" 1
check "count(//track)" 1
check "//track/@length" "$blocks"
check "//*[local-name()='iso9660']/@state" present
check "//*[local-name()='joliet']/@state" present
[ $fail = 0 ] && echo "the report describes the DVD-ROM of $blocks blocks"
judges_end $fail
