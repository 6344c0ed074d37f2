#!/bin/sh
# Judges on Linux that two files that stream_tests made or read are byte-identical:
# "cmp" compares them, or with "sha256" their SHA-256 sums. Exit 77 (skipped) when the
# reference is missing (no genisoimage) or the tool is not installed.
mode="$1"; reference="$2"; candidate="$3"
[ -f "$reference" ] || { echo "no $reference: skipped"; exit 77; }
[ -f "$candidate" ] || { echo "missing $candidate"; exit 1; }
case "$mode" in
  cmp)
    command -v cmp >/dev/null 2>&1 || { echo "cmp not found"; exit 77; }
    cmp "$reference" "$candidate" ;;
  sha256)
    command -v sha256sum >/dev/null 2>&1 || { echo "sha256sum not found"; exit 77; }
    a=$(sha256sum < "$reference" | cut -d' ' -f1)
    b=$(sha256sum < "$candidate" | cut -d' ' -f1)
    echo "$reference $a"; echo "$candidate $b"
    [ "$a" = "$b" ] ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
