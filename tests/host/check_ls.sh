#!/bin/sh
# `orbx-host ls` of an image or a drive against the tree the image was made of: with --joliet
# and with --udf every folder ("path/") and every file ("size  path") of the tree, and nothing
# else; without either, the ISO 9660 tree as isoinfo lists it.
# Arguments: wine-run.sh, orbx-host.exe, the image or drive, the image file, the tree, and
# the trees to list beside ISO 9660 ("joliet udf").
set -u
run="$1"; exe="$2"; source="$3"; image="$4"; tree="$5"; trees="$6"
. "$(dirname "$0")/../support/judges.sh"
command -v isoinfo >/dev/null 2>&1 || { echo "isoinfo not found: skipped"; exit 77; }
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# The listing's lines as "path/" and "size path", sorted.
listing() {
  tr -d '\r' | sed -e 's/^ *//' -e 's/^\([0-9][0-9]*\)  /\1 /' | sort
}
(cd "$tree" && find . -mindepth 1 \( -type d -printf '%P/\n' \) -o \( -type f -printf '%s %P\n' \)) | sort > "$work/tree"

fail=0
for kind in iso9660 $trees; do
  option=; [ $kind = iso9660 ] || option=--$kind
  "$run" "$exe" ls "$source" $option < /dev/null > "$work/raw" 2> "$work/err"
  code=$?
  tr -d '\r' < "$work/err"
  [ "$code" = 0 ] || { echo "FAIL: ls $source $option ended with $code"; fail=1; continue; }
  listing < "$work/raw" > "$work/listed"
  if [ $kind = iso9660 ]; then
    # isoinfo names every entry by its path; the sizes are the tree's.
    isoinfo -f -i "$image" | sed -e 's/;1$//' -e 's|^/||' | sort > "$work/expected"
    sed -e 's|/$||' -e 's/^[0-9]* //' "$work/listed" | sort > "$work/names"
    diff "$work/expected" "$work/names" || { echo "FAIL: ls $source differs from isoinfo -f"; fail=1; }
  else
    diff "$work/tree" "$work/listed" || { echo "FAIL: ls $source $option differs from the tree"; fail=1; }
  fi
  echo "ls $source $option: $(wc -l < "$work/listed") entries"
done
[ $fail = 0 ] && echo "every listing is the tree's"
judges_end $fail
