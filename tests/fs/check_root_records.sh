#!/bin/sh
# The root records that the library read (identifier, extent, size per line) must be the
# rows isoinfo lists for "/" of the same image.
iso=$1 rows=$2
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -n "$iso" ] && [ -f "$iso" ] || { echo "no test image (genisoimage missing at build time): skipped"; exit 77; }
[ -f "$rows" ] || { echo "the Wine side wrote no rows: $rows"; exit 1; }
expected=$(isoinfo -l -i "$iso" | awk '
  /^Directory listing of / { inroot = ($4 == "/"); next }
  inroot && /\[/ {
    size = $5
    s = $0; sub(/^[^[]*\[ */, "", s); split(s, a, " "); extent = a[1]
    name = $0; sub(/^.*\] +/, "", name); sub(/ +$/, "", name)
    print name, extent, size
  }' | sort)
actual=$(sort "$rows")
if [ "$expected" != "$actual" ]; then
  echo "isoinfo lists:"; echo "$expected"; echo "the library read:"; echo "$actual"; exit 1
fi
echo "root records agree with isoinfo"
