#!/bin/sh
# Judges the settings files that tavu_tests wrote, with xmllint and jq, independently of the
# library's own readers. Exit 77 (skipped) when a tool is not installed.
dir="$1"
for tool in xmllint jq od; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: install libxml2-utils and jq to run this check"
    exit 77
  fi
done
. "$(dirname "$0")/../../support/judges.sh"
xml="$dir/settings-example.xml"
names="$dir/settings-names.xml"
json="$dir/settings-example.json"
for f in "$xml" "$names" "$json"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
done
fail=0
expect() {
  if [ "$2" != "$3" ]; then echo "$1: got '$2', expected '$3'"; fail=1; fi
}
expect "byte-order mark" "$(head -c 3 "$xml" | od -An -tx1 | tr -d ' \n')" "efbbbf"
xmllint --noout "$xml" || fail=1
# Read from its own folder, so that xmllint names the file as judges-kept.txt keeps its lines.
(cd "$dir" && xmllint --noout settings-names.xml) || fail=1
expect "Data" "$(xmllint --xpath 'string(/valuestore/@Data)' "$xml")" "AQID"
expect "encoded name" "$(xmllint --xpath 'count(/valuestore/@__L__2nd__32__key)' "$xml")" "1"
expect "keys" "$(jq -c keys_unsorted "$json")" '["2nd key","Count","Empty","Enabled","Ratio","Size","Title","Window"]'
jq -e '.Window.Colors.Back=="white"' "$json" >/dev/null || { echo "Window.Colors.Back is not white"; fail=1; }
judges_end $fail
