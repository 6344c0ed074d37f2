#!/bin/sh
# UDF-only volumes built by the writer, judged by udfinfo, udflabel and 7zz: identification,
# revisions, integrity, the places of the volume structures, the label at its widths, and
# every file with its size and bytes. Leaves relabelled.img for the reader to reopen.
# udfinfo reports soft write protection wherever hard write protection is set, and udflabel
# changes a read-only partition only when forced.
. "$(dirname "$0")/../support/judges.sh"
out=$1
PATH=$PATH:/usr/sbin:/sbin
for tool in udfinfo udflabel 7zz; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
for image in r201 long r260; do
  [ -f "$out/$image.img" ] || { echo "the Wine side wrote no $image.img"; exit 1; }
done
status=0
info=$(udfinfo "$out/r201.img") || { echo "udfinfo fails on r201.img"; exit 1; }
has() { # image, udfinfo output, pattern of one whole line
  printf '%s\n' "$2" | grep -Eqx "$3" || { echo "$1: udfinfo shows no line '$3'"; status=1; }
}
for line in label=TESTDISC lvid=TESTDISC vid=TESTDISC fsid=TESTDISC 'impid=\*VORTANIX' 'appid=\*VORTANIX' \
    udfrev=2.01 udfwriterev=2.01 integrity=closed accesstype=readonly hardwriteprotect=yes softwriteprotect=yes \
    numdirs=2 numfiles=3 'start=16, blocks=3, type=VRS' 'start=20, blocks=16, type=MVDS' \
    'start=36, .*type=LVID' 'start=256, blocks=1, type=ANCHOR' 'start=257, .*type=PSPACE'; do
  has r201.img "$info" "$line"
done
vsid=$(cat "$out/r201.vsid")
has r201.img "$info" "fullvsid=$vsid"
printf '%s' "$vsid" | grep -Eqx '[0-9A-F]{16}' || { echo "volume set identifier $vsid"; status=1; }
has r201.img "$info" "uuid=$(printf '%s' "$vsid" | tr 'A-F' 'a-f')"

info=$(udfinfo "$out/long.img") || { echo "udfinfo fails on long.img"; exit 1; }
for line in vid=ABCDEFGHIJKLMN fsid=ABCDEFGHIJKLMN lvid=ABCDEFGHIJKLMNOPQRST; do has long.img "$info" "$line"; done

info=$(udfinfo "$out/r260.img") || { echo "udfinfo fails on r260.img"; exit 1; }
for line in udfrev=2.50 udfwriterev=2.60 lvid=TESTDISC numdirs=2 numfiles=3 integrity=closed; do
  has r260.img "$info" "$line"
done

expected=$(cd "$out/src" && find . -type f | sed 's|^\./||' | while read -r f; do
  echo "$f $(wc -c < "$f")"; done | sort)
for image in r201 r260; do
  listed=$(judge_7zz l -tudf -slt "$out/$image.img" |
    awk -F' = ' '/^Path = /{p=$2; f=""} /^Folder = /{f=$2} /^Size = /{if (f == "-") print p, $2}' | sort)
  if [ "$listed" != "$expected" ]; then
    echo "$image.img: 7zz lists:"; echo "$listed"; echo "the sources are:"; echo "$expected"; status=1
  fi
  x=$out/x-$image
  rm -rf "$x" && mkdir -p "$x"
  judge_7zz x -tudf -y -o"$x" "$out/$image.img" >/dev/null || { echo "$image.img: 7zz x fails"; status=1; }
  printf '%s\n' "$expected" | while read -r path size; do
    cmp -s "$x/$path" "$out/src/$path" || { echo "$image.img: $path differs"; exit 1; }
  done || status=1
done

cp "$out/r201.img" "$out/relabelled.img"
udflabel --force --vid=NEWVID "$out/relabelled.img" >/dev/null || { echo "udflabel fails"; rm -f "$out/relabelled.img"; exit 1; }
has relabelled.img "$(udfinfo "$out/relabelled.img")" vid=NEWVID
[ $status = 0 ] && echo "udfinfo, udflabel and 7zz agree with the writer"
judges_end $status
