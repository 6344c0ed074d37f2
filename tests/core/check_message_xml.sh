#!/bin/sh
# Judges the message XML that core_tests wrote with xmllint, independently of TinyXML.
# Exit 77 (skipped) when xmllint is not installed.
file="$1"
if ! command -v xmllint >/dev/null 2>&1; then
  echo "xmllint not found: install libxml2-utils to run this check"
  exit 77
fi
. "$(dirname "$0")/../support/judges.sh"
[ -f "$file" ] || { echo "missing $file"; exit 1; }
xmllint --noout "$file" || exit 1
value() { xmllint --xpath "$1" "$file"; }
fail=0
expect() {
  got=$(value "$1")
  if [ "$got" != "$2" ]; then echo "$1: got '$got', expected '$2'"; fail=1; fi
}
expect "name(/*)" "error"
expect "string(/*/*[name()='orbx:code']/@value)" "ids_file_io_error"
expect "string(/*/*[name()='location']/@ref)" "file:///C:/a%20b.txt"
expect "string(/*/*[name()='win32:code']/@value)" "5"
judges_end $fail
