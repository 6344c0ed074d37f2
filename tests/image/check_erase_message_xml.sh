#!/bin/sh
# Judges the XML of the erase creator's refusal that image_tests wrote, with xmllint.
# Exit 77 (skipped) when xmllint is not installed.
file="$1"
if ! command -v xmllint >/dev/null 2>&1; then
  echo "xmllint not found: install libxml2-utils to run this check"
  exit 77
fi
. "$(dirname "$0")/../support/judges.sh"
[ -f "$file" ] || { echo "missing $file"; exit 1; }
xmllint --noout "$file" || exit 1
got=$(xmllint --xpath "string(/*/*[name()='orbx:code']/@value)" "$file")
[ "$got" = "ids_disc_is_not_erasable" ] || { echo "code: got '$got'"; exit 1; }
root=$(xmllint --xpath "name(/*)" "$file")
[ "$root" = "error" ] || { echo "root: got '$root'"; exit 1; }
judges_end 0
