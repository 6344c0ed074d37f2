#!/bin/sh
# Judges on Linux what the populator road's pairs wrote on Wine. "populated": the ISO file and
# each blank medium hold the host's tree (label POPULATED; each image is made anew, so their
# volume times differ and the media are judged by their trees, which diff compares byte by
# byte). "copied": the same against the tree that osirrox extracts from fsc.iso (label SRC,
# the boot catalog left out: the new disc writes its own), and the boot image that xorriso
# takes out of the ISO file and of each medium equals fsc.iso's boot.img (cmp); dumpet shows
# the catalog. Arguments: the kind,
# the folder of what was written, the source tree (populated) or the copy's source folder
# (copied). Exit 77 (skipped) when a tool or a source is missing.
. "$(dirname "$0")/../support/judges.sh"
set -u
kind="$1"; out="$2"; source="$3"
here=$(dirname "$0")
for tool in osirrox xorriso cmp dumpet; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -e "$source" ] || { echo "no $source: skipped"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
iso="$out/$kind.iso"
[ -f "$iso" ] || { echo "FAIL: the Wine half wrote no $iso"; exit 1; }

if [ "$kind" = populated ]; then
  tree="$source"
  export ISO_VOLUME_ID=POPULATED
else
  tree="$work/source"
  osirrox -indev "$source/fsc.iso" -extract / "$tree" > "$work/extract.log" 2>&1 \
    || { cat "$work/extract.log"; echo "FAIL: osirrox could not extract fsc.iso"; exit 1; }
  export ISO_VOLUME_ID=SRC ISO_TREE_IGNORE=boot.catalog
fi

status=0
n=0
for medium in "$iso" "$out/$kind-dvdplusr.img" "$out/$kind-cdr.img"; do
  [ -f "$medium" ] || { echo "FAIL: the Wine half wrote no $medium"; status=1; continue; }
  sh "$here/check_iso_tree.sh" "$medium" "$tree" || { echo "FAIL: $medium does not hold the tree"; status=1; }
  [ "$kind" = copied ] || continue
  dumpet -i "$medium" || { echo "FAIL: dumpet reads no boot catalog in $medium"; status=1; }
  n=$((n + 1))
  mkdir "$work/boot$n"
  xorriso -osirrox on -indev "$medium" -extract_boot_images "$work/boot$n" > "$work/boot.log" 2>&1 \
    || { cat "$work/boot.log"; echo "FAIL: xorriso took no boot image out of $medium"; status=1; }
  image=$(find "$work/boot$n" -type f -name 'eltorito_img*' | sort | head -n 1)
  if [ -z "$image" ]; then
    ls -l "$work/boot$n"; echo "FAIL: no boot image extracted from $medium"; status=1
  elif ! cmp "$image" "$source/fsc/boot.img"; then
    echo "FAIL: the boot image of $medium is not fsc.iso's boot.img"; status=1
  else
    echo "the boot image of $medium equals boot.img"
  fi
done
judges_end $status
