#!/bin/sh
# Judges on Linux what a host program that takes every export links to: its import table names
# orbx.dll and imports from it exactly the names core/orbx.def exports, each once; a name the
# import library got wrong (decorated, or another export's) would fail the load of the program.
# Arguments: the program, core/orbx.def. Exit 77 (skipped) without the cross binutils.
set -u
exe="$1"; def="$2"
objdump=i686-w64-mingw32-objdump
command -v $objdump >/dev/null 2>&1 || { echo "$objdump not found: skipped"; exit 77; }
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
sed -n '/^EXPORTS/,$p' "$def" | sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z_0-9]*\).*/\1/p' | grep -v '^EXPORTS$' | sort > "$work/exported"
# The block of orbx.dll: "<vma> <hint> <name>" lines after its heading, to the blank line.
$objdump -p "$exe" | sed -n '/DLL Name: orbx\.dll$/,/^$/p' | awk 'NF == 3 && $3 ~ /^ORBX_/ { print $3 }' | sort > "$work/imported"
[ -s "$work/imported" ] || { echo "FAIL: $exe imports nothing from orbx.dll"; exit 1; }
if ! diff "$work/exported" "$work/imported"; then
  echo "FAIL: the program's imports from orbx.dll differ from the exports of $def"; exit 1
fi
echo "$(wc -l < "$work/imported") names imported from orbx.dll"
exit 0
