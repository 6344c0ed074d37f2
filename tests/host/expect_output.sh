#!/bin/sh
# Runs a command and judges what it said: its exit code must be the expected one and every
# pattern (an extended regular expression) must match a line of its standard output or error.
# Arguments: the exit code, the patterns, "--", the command and its arguments.
set -u
expected="$1"; shift
patterns=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  patterns="$patterns$1
"
  shift
done
[ "${1:-}" = "--" ] || { echo "usage: expect_output.sh CODE PATTERN... -- COMMAND..."; exit 2; }
shift
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$@" > "$work/raw" 2> "$work/err"
code=$?
# Lines of a Windows program end in CR LF, and its progress line returns with CR.
tr -d '\r' < "$work/raw" > "$work/out"
tr -d '\r' < "$work/err" >> "$work/said"
cat "$work/out" >> "$work/said"
cat "$work/out"
cat "$work/err" >&2
fail=0
[ "$code" = "$expected" ] || { echo "FAIL: exit code $code, expected $expected"; fail=1; }
printf '%s' "$patterns" | while IFS= read -r pattern; do
  grep -Eq -- "$pattern" "$work/said" || { echo "FAIL: no line matches: $pattern"; exit 1; }
done || fail=1
exit $fail
