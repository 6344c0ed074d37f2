#!/bin/sh
# Judges the device-enumeration report that core_tests wrote, with xmllint: the root's time
# stamps, the database search first, the two detected devices in scan order and their two
# identifications with their tasks.
# Exit 77 (skipped) when xmllint is not installed.
file="$1"
if ! command -v xmllint >/dev/null 2>&1; then
  echo "xmllint not found: install libxml2-utils to run this check"
  exit 77
fi
. "$(dirname "$0")/../support/judges.sh"
[ -f "$file" ] || { echo "missing $file"; exit 1; }
# The element is the manager's, printed alone; the system-information report, which declares
# the namespaces of its prefixes, is the document that carries it, so it is judged inside a
# root that declares them as that report does.
document=$(mktemp)
trap 'rm -f "$document"' EXIT
{ printf '<system-info xmlns:orbx="http://vortanix.com/report/orbx/1.0">\n'; cat "$file"; printf '</system-info>\n'; } > "$document"
file=$document
xmllint --noout "$file" || exit 1
fail=0
expect() {
  got=$(xmllint --xpath "$1" "$file")
  if [ "$got" != "$2" ]; then echo "$1: got '$got', expected '$2'"; fail=1; fi
}
root='/*/*[name()="orbx:device-enumeration"]'
stamp='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$'
for attribute in begin-time end-time; do
  value=$(xmllint --xpath "string($root/@$attribute)" "$file")
  echo "$value" | grep -Eq "$stamp" || { echo "$attribute: '$value' is no time stamp"; fail=1; }
done
expect "string($root/@extendedsearch)" "0"
expect "name($root/*[1])" "orbx:driver-database-search"
detected="$root/*[name()=\"orbx:device-detected\"]"
expect "count($detected)" "2"
expect "concat($detected[1]/@host, ':', $detected[1]/@target, ' ', $detected[2]/@host, ':', $detected[2]/@target)" "0:0 0:1"
identified="$root/*[name()=\"orbx:device-identification\"]"
expect "count($identified)" "2"
expect "count($identified[@searchcount=\"0\"])" "2"
expect "string-length($identified[1]/@id)" "24"
expect "string-length($identified[2]/@id)" "24"
for n in 1 2; do
  task="$identified[$n]/*[name()=\"orbx:task\"]"
  expect "concat($task[1]/@name, ' ', $task[2]/@name)" "lookup-params-and-driver init-device-driver"
  expect "count($task[@duration])" "2"
done
judges_end $fail
