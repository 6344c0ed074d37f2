#!/bin/sh
# Judges the driver mapper's search report that drvdb_tests wrote, with xmllint. The used
# database must be the one the Wine half names in <report>.expected.
# Exit 77 (skipped) when xmllint is not installed.
file="$1"
if ! command -v xmllint >/dev/null 2>&1; then
  echo "xmllint not found: install libxml2-utils to run this check"
  exit 77
fi
. "$(dirname "$0")/../support/judges.sh"
[ -f "$file" ] && [ -f "$file.expected" ] || { echo "missing $file or $file.expected"; exit 1; }
xmllint --noout "$file" || exit 1
fail=0
expect() {
  got=$(xmllint --xpath "$1" "$file")
  if [ "$got" != "$2" ]; then echo "$1: got '$got', expected '$2'"; fail=1; fi
}
used='//*[name()="orbx:driver-database"][@used="true"]'
expect "string($used/@ref)" "$(cat "$file.expected")"
expect "string($used/@revision)" "1"
expect "string($used/@primary)" "true"
expect "count(//*[name()=\"orbx:driver-database\"][@used=\"true\"])" "1"
expect "string(//*[name()=\"orbx:driver-database\"][@revision=\"5\"]/@available)" "true"
judges_end $fail
