#!/bin/sh
# Judges the disc reports that the Wine side wrote through orbx.dll, with xmllint: each is
# well-formed, and XPath finds in each what its virtual disc carries.
# Usage: check_disc_report.sh <folder of the reports>
# Exit 77 (skipped) when xmllint is not installed.
command -v xmllint >/dev/null 2>&1 || { echo "xmllint not found: install libxml2-utils to run this check"; exit 77; }
. "$(dirname "$0")/../support/judges.sh"
dir=$1
fail=0
for f in joliet-flags9 dvd-r-flags4 cd-r-flags0 album-flags1 no-text-flags1 control-text-flags1; do
  [ -f "$dir/$f.xml" ] || { echo "missing $dir/$f.xml: the Wine half did not run"; exit 1; }
  xmllint --noout "$dir/$f.xml" || { echo "$f.xml is not well-formed"; fail=1; }
done
# expect <report> <XPath> <value>
expect() {
  got=$(xmllint --xpath "$2" "$dir/$1.xml")
  if [ "$got" != "$3" ]; then echo "$1: $2 gave '$got', expected '$3'"; fail=1; fi
}
root='/*[name()="orbx:disc"]'
part() { echo "$root/*[name()=\"orbx:$1\"]"; }
optional="count($(part cdtext) | $(part filesystem) | $(part manufacturer))"

# An appendable CD-R in a writer of 704, 1408 and 2816 kB/s, at target 2; flags 0.
expect cd-r-flags0 "string($root/@type)" "CD-R"
expect cd-r-flags0 "string($root/@blank)" "false"
expect cd-r-flags0 "string($root/@state)" "open"
expect cd-r-flags0 "concat($(part device-address)/@host, ':', $(part device-address)/@target)" "0:2"
expect cd-r-flags0 "string($(part drivespeeds)/@speeds)" "4.0,8.0,16.0"
expect cd-r-flags0 "string($root/@heuristically-blank-mode)" "detect"
expect cd-r-flags0 "$optional" "0"
expect cd-r-flags0 "count($root/session/track)" "1"

# joliet.iso on a pressed CD, target 0; flags 9 (file systems and CD-Text, of which it has none).
fs=$(part filesystem)
expect joliet-flags9 "string($root/@type)" "CD-ROM"
expect joliet-flags9 "concat($(part device-address)/@host, ':', $(part device-address)/@target)" "0:0"
expect joliet-flags9 "string($fs/*[name()=\"orbx:iso9660\"]/@state)" "present"
expect joliet-flags9 "string($fs/*[name()=\"orbx:udf\"]/@state)" "missing"
expect joliet-flags9 "string($fs/*[name()=\"orbx:joliet\"]/@state)" "present"
expect joliet-flags9 "count($(part cdtext))" "0"

# A DVD-R whose lead-in names MAKER1RW0042, target 1; flags 4.
maker=$(part manufacturer)
expect dvd-r-flags4 "string($root/@type)" "DVD-R"
expect dvd-r-flags4 "string($root/@blank)" "true"
expect dvd-r-flags4 "string($maker/@id)" "MAKER1RW0042"
expect dvd-r-flags4 "count($maker/@media-id)" "1"
expect dvd-r-flags4 "count($maker/@name)" "0"

# The album of cdtext.cdt, target 3; flags 1: the selected last block.
cdtext=$(part cdtext)
track="$cdtext/*[name()=\"orbx:cdtext-track\"]"
expect album-flags1 "count($track)" "3"
expect album-flags1 "string($track[1]/title)" "Lied der Freude"
expect album-flags1 "string($cdtext/*[name()=\"orbx:cdtext-disc\"]/perfomer)" "Vereinigtes Katzenorchester"
expect album-flags1 "count($(part filesystem))" "0"

# Packs without any text, target 4; flags 1.
expect no-text-flags1 "count($cdtext)" "0"

# A title between the control characters 0x01 and 0x1F, target 6; flags 1: each written out
# as the four characters \xNN, the rest of the text as it was.
expect control-text-flags1 "string($track[1]/title)" '\x01Lied\x1F'
expect control-text-flags1 "string($cdtext/*[name()=\"orbx:cdtext-disc\"]/title)" "CD"
judges_end $fail
