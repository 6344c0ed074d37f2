#!/bin/sh
# Judges on Linux a disc that orbx-host wrote in two sessions from two processes: the virtual
# drive's .state file gives each track's session, start block, blocks written, block size and
# place in the image file; dd puts every track at its block address in a copy of the medium,
# and xorriso loads the first session and the last one by their start blocks (-load sbsector).
# The first must hold the first folder's tree, the last the tree of both (the second folder
# laid over the first): listed alike, every file equal (cmp) to its source. Arguments: the
# medium's image file, its .state file, the first tree, the tree of both. Exit 77 (skipped)
# when a tool is missing.
. "$(dirname "$0")/../support/judges.sh"
set -u
medium="$1"; state="$2"; first="$3"; both="$4"
for tool in xorriso dd cmp find sort diff awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -f "$medium" ] && [ -f "$state" ] || { echo "missing $medium or $state"; exit 1; }
export LC_ALL=C.UTF-8
work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

# One line per track that holds blocks: session start written block-size image-offset.
tr -d '\r' < "$state" | awk '
  /^\[/ { section = substr($0, 2, length($0) - 2); next }
  { eq = index($0, "="); if (!eq) next; v[section, substr($0, 1, eq - 1)] = substr($0, eq + 1) }
  section ~ /^Medium\.Track[0-9]+$/ && !(section in seen) { seen[section] = 1; order[++n] = section }
  END { for (i = 1; i <= n; i++) { s = order[i]; print v[s, "Session"], v[s, "Start"], v[s, "Written"], v[s, "BlockSize"], v[s, "ImageOffset"] } }' \
  | awk '$3 > 0' > "$work/tracks"
cat "$work/tracks"
fail=0
if [ "$(cut -d' ' -f1 "$work/tracks" | sort -u | wc -l)" -lt 2 ]; then
  echo "FAIL: the disc holds fewer than two sessions"; judges_end 1
fi
copy="$work/copy.img"
while read -r session start written size offset; do
  if [ "$size" != 2048 ] || [ $((offset % 2048)) != 0 ]; then
    echo "FAIL: track at $start: blocks of $size bytes at $offset"; fail=1; continue
  fi
  dd if="$medium" of="$copy" bs=2048 skip=$((offset / 2048)) seek="$start" count="$written" \
    conv=notrunc status=none || fail=1
done < "$work/tracks"

judge() {
  start="$1"; expected="$2"; got="$work/got.$start"
  if ! xorriso -abort_on FAILURE -local_charset UTF-8 -indev "$copy" -load sbsector "$start" -joliet on \
      -osirrox on -extract / "$got" > "$work/xorriso.log" 2>&1; then
    cat "$work/xorriso.log"; echo "FAIL: xorriso could not load the session at $start"; return 1
  fi
  (cd "$expected" && find . -mindepth 1 | sort) > "$work/expected.list"
  (cd "$got" && find . -mindepth 1 | sort) > "$work/got.list"
  diff "$work/expected.list" "$work/got.list" || { echo "FAIL: the session at $start lists other files"; return 1; }
  bad=0
  while IFS= read -r f; do
    [ -f "$expected/$f" ] || continue
    cmp "$expected/$f" "$got/$f" || bad=1
  done < "$work/expected.list"
  [ $bad = 0 ] && echo "the session at $start holds its tree"
  return $bad
}
firstStart=$(head -n 1 "$work/tracks" | cut -d' ' -f2)
lastSession=$(tail -n 1 "$work/tracks" | cut -d' ' -f1)
lastStart=$(awk -v s="$lastSession" '$1 == s { print $2; exit }' "$work/tracks")
judge "$firstStart" "$first" || fail=1
judge "$lastStart" "$both" || fail=1
judges_end $fail
