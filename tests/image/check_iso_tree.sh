#!/bin/sh
# Judges on Linux an ISO 9660 / Joliet medium that a test wrote against the tree it was made
# from: isoinfo shows its volume id (ISO_VOLUME_ID, when set, must be that id); the Joliet
# listing of isoinfo equals the tree's own listing; osirrox and 7-Zip each extract a tree
# that diff finds equal to the source. Arguments: the medium, the source tree, and the
# block (of 2048 bytes) of the medium at which the volume starts (0 when left out).
# ISO_TREE_IGNORE, when set, names one entry of the root that both sides leave out (a boot
# catalog, which a new disc writes anew). Exit 77 (skipped) when a tool is missing or the
# source tree is not there.
. "$(dirname "$0")/../support/judges.sh"
set -u
medium="$1"; tree="$2"; start="${3:-0}"
for tool in isoinfo osirrox 7zz iconv diff find sort tail; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$tree" ] || { echo "no source tree $tree: skipped"; exit 77; }
[ -f "$medium" ] || { echo "missing $medium"; exit 1; }
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

iso="$medium"
if [ "$start" -gt 0 ]; then
  iso="$work/volume.iso"
  tail -c +$((start * 2048 + 1)) "$medium" > "$iso" || exit 1
fi

fail=0
volume=$(isoinfo -d -i "$iso" | sed -n 's/^Volume id: //p')
echo "volume id: '$volume'"
if [ -z "$volume" ]; then
  echo "isoinfo -d shows no volume id"; fail=1
elif [ -n "${ISO_VOLUME_ID:-}" ] && [ "$volume" != "$ISO_VOLUME_ID" ]; then
  echo "volume id '$volume', expected '$ISO_VOLUME_ID'"; fail=1
fi

# Joliet names come out of isoinfo in ISO-8859-1, the tree's names are UTF-8.
ignore="${ISO_TREE_IGNORE:-}"
skip() { if [ -n "$ignore" ]; then grep -v -x "/$ignore"; else cat; fi; }
# A Joliet file name without an extension ends in a dot, which readers drop: the names are
# compared without a last dot.
isoinfo -J -f -i "$iso" | iconv -f ISO-8859-1 -t UTF-8 | sed 's/;1$//; s/\.$//' | skip | sort > "$work/listed" || fail=1
(cd "$tree" && find . -mindepth 1 | sed 's|^\.||; s/\.$//' | skip | sort) > "$work/expected"
if ! diff "$work/expected" "$work/listed"; then
  echo "isoinfo -J -f differs from the tree"; fail=1
fi

if ! osirrox -abort_on FAILURE -local_charset UTF-8 -joliet on -indev "$iso" -extract / "$work/osirrox" > "$work/osirrox.log" 2>&1; then
  cat "$work/osirrox.log"; echo "osirrox could not extract"; fail=1
elif ! diff -r ${ignore:+-x "$ignore"} "$tree" "$work/osirrox"; then
  echo "the tree of osirrox differs"; fail=1
fi

if ! judge_7zz x -y -o"$work/7zz" "$iso" > "$work/7zz.log" 2>&1; then
  cat "$work/7zz.log"; echo "7zz could not extract"; fail=1
elif ! diff -r ${ignore:+-x "$ignore"} "$tree" "$work/7zz"; then
  echo "the tree of 7zz differs"; fail=1
fi

[ $fail = 0 ] && echo "the medium holds the tree"
judges_end $fail
