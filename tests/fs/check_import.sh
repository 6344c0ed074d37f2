#!/bin/sh
# The tree the library imported from an image (path, kind, extent, size, data file per line)
# must be what isoinfo -l lists, and each file's data what isoinfo -x extracts.
iso=$1 out=$2
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -f "$iso" ] || { echo "no image $iso: skipped"; exit 77; }
[ -f "$out/tree.txt" ] || { echo "the Wine side wrote no tree: $out/tree.txt"; exit 1; }
expected=$(isoinfo -l -i "$iso" | awk '
  /^Directory listing of / { dir = $4; sub(/\/$/, "", dir); next }
  /\[/ {
    kind = substr($0, 1, 1) == "d" ? "d" : "f"
    size = (kind == "d") ? 0 : $5
    s = $0; sub(/^[^[]*\[ */, "", s); split(s, a, " "); extent = a[1]
    name = $0; sub(/^.*\] +/, "", name); sub(/ +$/, "", name)
    if (name == "." || name == "..") next
    sub(/;[0-9]+$/, "", name)
    print dir "/" name, kind, extent, size
  }' | sort)
actual=$(cut -d' ' -f1-4 "$out/tree.txt" | sort)
if [ "$expected" != "$actual" ]; then
  echo "isoinfo lists:"; echo "$expected"; echo "the library imported:"; echo "$actual"; exit 1
fi
status=0
while read -r path kind extent size data; do
  [ "$kind" = f ] || continue
  if ! isoinfo -i "$iso" -x "$path;1" | cmp - "$out/$data"; then
    echo "data of $path differs from isoinfo -x"; status=1
  fi
done < "$out/tree.txt"
[ $status = 0 ] && echo "imported tree and data agree with isoinfo"
exit $status
