#!/bin/sh
# Judges an XML document that stream_tests wrote with xmllint. Exit 77 (skipped) when
# xmllint is not installed.
file="$1"
if ! command -v xmllint >/dev/null 2>&1; then
  echo "xmllint not found: install libxml2-utils to run this check"
  exit 77
fi
. "$(dirname "$0")/../support/judges.sh"
[ -f "$file" ] || { echo "missing $file"; exit 1; }
xmllint --noout "$file" || exit 1
code=$(xmllint --xpath "string(/*/*[name()='win32:code']/@value)" "$file")
[ "$code" = "2" ] || { echo "win32:code: got '$code', expected '2'"; exit 1; }
judges_end 0
