#!/bin/sh
# Reads the printed "orbx:disc" element back with xmllint: well-formed, its disc type, and the
# attributes of every track. Usage: check_disc_report.sh <report file>
command -v xmllint >/dev/null 2>&1 || { echo "xmllint not installed: skipped"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
f=$1
xmllint --noout "$f" || { echo "xmllint does not accept the report"; exit 1; }
local_name() { xmllint --xpath "$1" "$f"; }
type=$(local_name 'string(/*[local-name()="disc"]/@type)')
[ "$type" = "CD-R" ] || { echo "type: '$type'"; exit 1; }
tracks=$(local_name 'count(//track)')
[ "$tracks" = "3" ] || { echo "tracks: '$tracks'"; exit 1; }
got=$(local_name 'concat(//session[2]/track/@number, " ", //session[2]/track/@start, " ", //session[2]/track/@type)')
[ "$got" = "3 47000 mode2" ] || { echo "second session's track: '$got'"; exit 1; }
got=$(local_name 'concat(//session[1]/track[2]/@pregap, " ", //session[1]/track[2]/@length, " ", //session[1]/track[2]/@link, " ", //session[1]/track[2]/@control, " ", //session[1]/track[2]/@type)')
[ "$got" = "150 5000 2 0 audio" ] || { echo "audio track: '$got'"; exit 1; }
size=$(local_name 'string(/*/@total-size)')
[ "$size" = "702.82 MB" ] || { echo "total-size: '$size'"; exit 1; }
echo "report accepted by xmllint: $type, $tracks tracks"
judges_end 0
