#!/bin/sh
# Judges the volume of long Latin names and names beyond the BMP that fs_tests built
# (VolumeNamesPair): Joliet as isoinfo, iso-info and xorriso list it, UDF as 7zz lists it,
# every name exactly as the Wine side's lists say, and no tool warns.
dir=$1
PATH=$PATH:/usr/sbin:/sbin
for tool in isoinfo iso-info xorriso 7zz udfinfo iconv; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not installed: skipped"; exit 77; }
done
image=$dir/names.iso
[ -f "$image" ] || { echo "the Wine side wrote no image"; exit 1; }
export LC_ALL=C.UTF-8
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lists hold files; the listers show their folders too.
expect() { # list file, output file
  { cat "$1"; sed -n 's,/[^/]*$,,p' "$1"; } | sort -u > "$2"
}
expect "$dir/names-joliet.txt" "$work/joliet"
expect "$dir/names-udf.txt" "$work/udf"
same() { # lister, expected, listed
  sort -u "$3" > "$3.sorted"
  cmp -s "$2" "$3.sorted" || { fail "$1 lists other names:"; diff "$2" "$3.sorted" | head -20; }
}
quiet() { # lister, its stderr
  [ -s "$2" ] && fail "$1 wrote to stderr: $(head -5 "$2")"
}

# isoinfo knows only 8-bit character sets; every Joliet name here is Latin-1.
isoinfo -J -j iso8859-1 -f -i "$image" 2>"$work/isoinfo.err" | iconv -f ISO-8859-1 -t UTF-8 \
  | sed 's,^/,,; s,;1$,,' > "$work/isoinfo"
quiet "isoinfo -J" "$work/isoinfo.err"
same "isoinfo -J" "$work/joliet" "$work/isoinfo"
isoinfo -J -j iso8859-1 -l -i "$image" >/dev/null 2>"$work/isoinfo-l.err" || fail "isoinfo -J -l failed"
quiet "isoinfo -J -l" "$work/isoinfo-l.err"

# iso-info reads Joliet where there is one, and gives up on a folder it cannot decode.
iso-info --no-header -f -i "$image" >"$work/iso-info.out" 2>"$work/iso-info.err" || fail "iso-info failed"
quiet iso-info "$work/iso-info.err"
grep -iE 'warn|error' "$work/iso-info.out" && fail "iso-info warns"
sed -n 's,^ *[0-9][0-9]* /,,p' "$work/iso-info.out" > "$work/iso-info"
same iso-info "$work/joliet" "$work/iso-info"

# xorriso reads Joliet when there is no Rock Ridge; a WARNING or worse fails it.
xorriso -return_with WARNING 32 -indev "$image" -find / >"$work/xorriso.out" 2>"$work/xorriso.err" \
  || fail "xorriso ended with $?"
grep -E 'WARNING|SORRY|FAILURE|FATAL' "$work/xorriso.err" && fail "xorriso warns"
sed -n "s,^'/\\(..*\\)'\$,\\1,p" "$work/xorriso.out" > "$work/xorriso"
same xorriso "$work/joliet" "$work/xorriso"

# UDF keeps every name whole: 254 Latin characters in 8 bits, characters beyond the BMP.
7zz l -tudf -slt "$image" >"$work/7zz.out" 2>"$work/7zz.err" || fail "7zz -tudf failed"
quiet "7zz -tudf" "$work/7zz.err"
# The first path is the image's own.
sed -n 's,^Path = ,,p' "$work/7zz.out" | sed 1d > "$work/7zz"
same "7zz -tudf" "$work/udf" "$work/7zz"

udfinfo "$image" >"$work/udfinfo.out" 2>&1 || fail "udfinfo failed"
grep -E 'Warning|Error' "$work/udfinfo.out" && fail "udfinfo warns"

[ $status = 0 ] && echo "every name lists as it was given to Joliet and UDF"
exit $status
