#!/bin/sh
# Compares the stream copy that tavu_tests made with its source, byte for byte, outside the
# library. Exit 77 (skipped) when cmp is not installed.
dir="$1"
if ! command -v cmp >/dev/null 2>&1; then
  echo "cmp not found: install diffutils to run this check"
  exit 77
fi
for f in "$dir/source.bin" "$dir/copy.bin"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
done
cmp "$dir/source.bin" "$dir/copy.bin" || exit 1
[ "$(wc -c < "$dir/source.bin")" -gt 65536 ] || { echo "source too small to span several blocks"; exit 1; }
echo "stream copy matches its source"
