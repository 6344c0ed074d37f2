#!/bin/sh
# Judges on Linux the two-session media of the multisession pair. Arguments: the folder with
# the backing files and the saved scenario (media.ini), and the main road's source tree. For
# each medium the tracks of the scenario tell where a session's blocks lie in the backing file
# (ImageOffset, BlockSize, Written) and at which block they lie on the disc (Start); dd puts
# each track at its block address in a copy of the medium, and xorriso loads that copy's
# first and last sessions by their start blocks (-load sbsector). The first must hold the tree's
# "docs" folder, the last that folder, "Ünïcödé" and "several mebibytes of numbers.txt" beside
# it: listed alike and each file equal (cmp) to its source. Exit 77 (skipped) when a tool is
# missing or the source tree is not there.
. "$(dirname "$0")/../support/judges.sh"
set -u
out="$1"; tree="$2"
for tool in xorriso dd cmp find sort diff awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$tree" ] || { echo "no source tree $tree: skipped"; exit 77; }
[ -f "$out/media.ini" ] || { echo "missing $out/media.ini"; exit 1; }
export LC_ALL=C.UTF-8
work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

# The expected trees: the first session's and the second's.
mkdir -p "$work/first" "$work/second"
cp -R "$tree/docs/." "$work/first/" && cp -R "$tree/docs/." "$work/second/" &&
  cp -R "$tree/Ünïcödé" "$tree/several mebibytes of numbers.txt" "$work/second/" || exit 1

# One line per track of the target whose Image ends in $1: session start size-written
# block-size image-offset.
tracks() {
  tr -d '\r' < "$out/media.ini" | awk -v image="$1" '
    /^\[/ { section = substr($0, 2, length($0) - 2); next }
    { eq = index($0, "="); if (!eq) next; key = substr($0, 1, eq - 1); value = substr($0, eq + 1) }
    key == "Image" && substr(value, length(value) - length(image) + 1) == image { target = section }
    section ~ /\.Track[0-9]+$/ { v[section, key] = value; if (key == "ImageOffset") order[++n] = section }
    END {
      for (i = 1; i <= n; i++) {
        s = order[i]
        if (index(s, target ".Track") != 1) continue
        print v[s, "Session"], v[s, "Start"], v[s, "Written"], v[s, "BlockSize"], v[s, "ImageOffset"]
      }
    }'
}

# Loads the session starting at block $2 of the copy $1 and judges it against the tree $3.
judge() {
  copy="$1"; start="$2"; expected="$3"; got="$work/got.$start"
  rm -rf "$got"
  if ! xorriso -abort_on FAILURE -local_charset UTF-8 -indev "$copy" -load sbsector "$start" -joliet on \
      -osirrox on -extract / "$got" > "$work/xorriso.log" 2>&1; then
    cat "$work/xorriso.log"; echo "xorriso could not load the session at $start"; return 1
  fi
  (cd "$expected" && find . -mindepth 1 | sort) > "$work/expected.list"
  (cd "$got" && find . -mindepth 1 | sort) > "$work/got.list"
  if ! diff "$work/expected.list" "$work/got.list"; then
    echo "the session at $start lists other files"; return 1
  fi
  bad=0
  while IFS= read -r f; do
    [ -f "$expected/$f" ] || continue
    cmp "$expected/$f" "$got/$f" || bad=1
  done < "$work/expected.list"
  [ $bad = 0 ] && echo "the session at $start holds its tree"
  return $bad
}

fail=0
for medium in cdr.img dvdplusr.img dvdplusrdl.img bdr.img; do
  echo "== $medium"
  [ -f "$out/$medium" ] || { echo "missing $out/$medium"; fail=1; continue; }
  # The open track of a next session holds nothing yet.
  tracks "$medium" | awk '$3 > 0' > "$work/tracks"
  cat "$work/tracks"
  if [ "$(cut -d' ' -f1 "$work/tracks" | sort -u | wc -l)" -lt 2 ]; then
    echo "$medium holds fewer than two sessions"; fail=1; continue
  fi
  copy="$work/copy.img"
  rm -f "$copy"
  while read -r session start written size offset; do
    if [ "$size" != 2048 ] || [ $((offset % 2048)) != 0 ]; then
      echo "track at $start: blocks of $size bytes at $offset"; fail=1; continue
    fi
    dd if="$out/$medium" of="$copy" bs=2048 skip=$((offset / 2048)) seek="$start" count="$written" \
      conv=notrunc status=none || fail=1
  done < "$work/tracks"
  firstStart=$(head -n 1 "$work/tracks" | cut -d' ' -f2)
  lastSession=$(tail -n 1 "$work/tracks" | cut -d' ' -f1)
  lastStart=$(awk -v s="$lastSession" '$1 == s { print $2; exit }' "$work/tracks")
  judge "$copy" "$firstStart" "$work/first" || fail=1
  judge "$copy" "$lastStart" "$work/second" || fail=1
done
judges_end $fail
