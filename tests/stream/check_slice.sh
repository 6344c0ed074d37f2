#!/bin/sh
# Judges on Linux that a slice the "embobj:" scheme read equals what dd cuts from its source:
# source, first byte, byte count, slice. Exit 77 (skipped) when dd or cmp is missing.
source="$1"; skip="$2"; count="$3"; slice="$4"
command -v dd >/dev/null 2>&1 || { echo "dd not found"; exit 77; }
command -v cmp >/dev/null 2>&1 || { echo "cmp not found"; exit 77; }
[ -f "$source" ] || { echo "missing $source"; exit 1; }
[ -f "$slice" ] || { echo "missing $slice"; exit 1; }
expected="$slice.dd"
dd if="$source" of="$expected" bs=1 skip="$skip" count="$count" 2>/dev/null || exit 1
cmp "$expected" "$slice"
