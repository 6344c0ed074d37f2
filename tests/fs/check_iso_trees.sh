#!/bin/sh
# Judges the trees that fs_tests read with the cursors (one file of rows per tree, listed in
# index.txt) by isoinfo: the same folders with their extents, the same files with their sizes
# and extents (a file recorded in several extents is one row), and every file's bytes equal to
# what isoinfo extracts. Rock Ridge is not read: isoinfo runs without -R.
out=$1
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not installed: skipped"; exit 77; }
[ -f "$out/index.txt" ] || { echo "the Wine side wrote no index: $out/index.txt"; exit 1; }
tab=$(printf '\t')
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
trees=0
while IFS="$tab" read -r tree image offset kind; do
  trees=$((trees + 1))
  session=$((offset / 2048))
  joliet=""
  [ "$kind" = J ] && joliet="-J"
  isoinfo $joliet -T "$session" -l -i "$image" | awk -v tab="$tab" '
    /^Directory listing of / { dir = substr($0, 22); sub(/\/$/, "", dir); next }
    /\[/ {
      isdir = substr($0, 1, 1) == "d"
      size = $5
      s = $0; sub(/^[^[]*\[ */, "", s)
      split(s, a, " "); lba = a[1]; flag = a[2]
      sub(/^-?[0-9]+ +[^ ]+ +/, "", s); sub(/ +$/, "", s)
      if (s == "." || s == "..") next
      path = dir "/" s
      # All records of a file in several extents but the last lack the closing bracket.
      if (flag !~ /\]$/) {
        if (pending == path) { psize += size; plba = plba "," lba } else { pending = path; psize = size; plba = lba }
        next
      }
      if (pending == path) { size += psize; lba = plba "," lba }
      pending = ""
      if (isdir) print "D" tab path tab lba
      else print "F" tab path tab size tab (size == 0 ? "-" : lba)
    }' | sort > "$tmp/expected"
  cut -f1-4 "$out/$tree.txt" | sort > "$tmp/actual"
  if ! cmp -s "$tmp/expected" "$tmp/actual"; then
    echo "$tree: isoinfo and the cursors differ (< isoinfo, > cursors):"
    diff "$tmp/expected" "$tmp/actual"
    status=1
  fi
  while IFS="$tab" read -r what path size lbas n; do
    [ "$what" = F ] || continue
    isoinfo $joliet -T "$session" -i "$image" -x "$path" > "$tmp/file"
    if ! cmp -s "$tmp/file" "$out/$tree/$n.bin"; then
      echo "$tree: $path: the bytes read through the extents differ from isoinfo's"
      status=1
    fi
  done < "$out/$tree.txt"
  echo "$tree: $(wc -l < "$out/$tree.txt") entries checked"
done < "$out/index.txt"
[ "$trees" -gt 0 ] || { echo "no trees in the index"; exit 1; }
# The emulated-TOC image reads the same from the image's start and from its session at 65536.
if [ -f "$out/emul_toc_at_0.iso9660.txt" ] && ! cmp -s "$out/emul_toc_at_0.iso9660.txt" "$out/emul_toc_at_65536.iso9660.txt"; then
  echo "the emulated-TOC image reads differently at offsets 0 and 65536"
  status=1
fi
exit $status
