#!/bin/sh
# `orbx-host image --joliet --udf --label L` and `write <folder> <drive>` of names the trees
# record otherwise than the folder gives them, and a label longer than the Joliet label and
# the UDF volume identifiers hold: characters outside the BMP (a file, a folder and a folder
# and a file inside it), which Joliet records as '_' each, and names longer than a UDF file
# identifier holds (two of 255 ASCII characters that share 251, one of 131 units with one
# above U+00FF), which UDF shortens to a part of the name with a hash ending. Standard error
# must name each such entry once with the name it is recorded under, and that name must be
# the one isoinfo (Joliet) and 7-Zip (UDF) list at its place; the labels' cuts are said with
# what the Joliet descriptor and udfinfo hold (the logical volume's label and the primary
# volume descriptor's volume identifier). A folder of 23 such names is named 20 times,
# the rest counted. The commands end with exit code 0.
# Arguments: wine-run.sh, orbx-host.exe, demo.ini, the demo reader's image, a work folder (made
# anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; ini="$3"; reader="$4"; work="$5"
PATH=$PATH:/usr/sbin:/sbin
for tool in isoinfo 7zz udfinfo iconv dd python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
export LC_ALL=C.UTF-8
rm -rf "$work"
tree="$work/tree"; many="$work/many"
smile=$(printf '\360\237\230\200')
long=$(python3 -c 'print("A" * 251)')
wide=$(python3 -c 'print("\u0142" + "u" * 130)')
mkdir -p "$work/demo" "$tree/dir$smile/sub$smile" "$many" || exit 1
cp "$ini" "$reader" "$work/demo/" || exit 1
printf 'a\n' > "$tree/file$smile.txt"
printf 'in a renamed folder\n' > "$tree/dir$smile/sub$smile/in$smile$smile.txt"
printf 'short\n' > "$tree/$long.txt"
printf 'a little longer\n' > "$tree/${long%?}B.txt"
printf 'wide\n' > "$tree/$wide.txt"
printf 'kept\n' > "$tree/plain.txt"
for i in $(seq 10 32); do printf '%s\n' "$i" > "$many/n$i$smile.txt"; done
label=$(python3 -c 'print("Label" * 14)')

fail=0
# The name recorded for the source entry $1 (a path below the tree), from a note.
recorded() { sed -n "s|^orbx-host: .*[\\\\/]$1 is recorded in $2 as \"\\(.*\\)\"\$|\\1|p" "$work/err"; }
judge() {
  what="$1"; medium="$2"
  tr -d '\r' < "$work/raw" > "$work/out"; tr -d '\r' < "$work/raw-err" | tr '\r' '\n' | grep -v '%' | grep -v '^ *$' > "$work/err"
  cat "$work/out" "$work/err"
  [ "$code" = 0 ] || { echo "FAIL: orbx-host $what ended with $code"; fail=1; return; }
  isoinfo -J -f -i "$medium" | iconv -f ISO-8859-1 -t UTF-8 | sed 's/;1$//' > "$work/joliet"
  judge_7zz l -slt -tudf "$medium" | sed -n 's/^Path = //p' > "$work/udf"
  # Joliet: each renamed entry under the name said, at the place its folder was said to be.
  jfile=$(recorded "file$smile.txt" Joliet); jdir=$(recorded "dir$smile" Joliet)
  jsub=$(recorded "sub$smile" Joliet); jin=$(recorded "in$smile$smile.txt" Joliet)
  for entry in "/$jfile" "/$jdir" "/$jdir/$jsub" "/$jdir/$jsub/$jin"; do
    case "$entry" in *//*|*/) echo "FAIL: $what does not say a Joliet name ($entry)"; fail=1; continue ;; esac
    grep -qxF "$entry" "$work/joliet" || { echo "FAIL: $what says $entry, which isoinfo -J does not list"; fail=1; }
  done
  # UDF: each shortened name said is what 7-Zip lists, and they are told apart by their bytes.
  for name in "$long.txt" "${long%?}B.txt" "$wide.txt"; do
    got=$(recorded "$name" UDF)
    [ -n "$got" ] && [ "$got" != "$name" ] || { echo "FAIL: $what does not say the UDF name of ${name%%AAAAAAAA*}..."; fail=1; continue; }
    grep -qxF "$got" "$work/udf" || { echo "FAIL: $what says the UDF name $got, which 7zz does not list"; fail=1; }
  done
  short=$(recorded "$long.txt" UDF)
  if [ -n "$short" ] && judge_7zz e -so -tudf "$medium" "$short" 2>/dev/null | cmp -s - "$tree/$long.txt"; then :; else
    echo "FAIL: $what says the UDF name of the other long file"; fail=1
  fi
  [ "$(grep -c ' is recorded in ' "$work/err")" = 7 ] || { echo "FAIL: $what names other entries as renamed"; fail=1; }
  grep -q 'plain' "$work/err" && { echo "FAIL: $what names a name recorded as it is"; fail=1; }
  # The labels, as the Joliet descriptor and udfinfo hold them.
  jlabel=""
  for sector in 16 17 18 19 20; do
    if [ "$(dd if="$medium" bs=1 skip=$((sector * 2048)) count=6 status=none | od -An -c | tr -d ' ')" = 002CD001 ]; then
      jlabel=$(dd if="$medium" bs=1 skip=$((sector * 2048 + 40)) count=32 status=none | iconv -f UCS-2BE -t UTF-8 | sed 's/ *$//')
    fi
  done
  ulabel=$(udfinfo "$medium" 2>/dev/null | sed -n 's/^label=//p')
  [ ${#jlabel} = 16 ] && grep -qxF "orbx-host: the Joliet volume label holds 16 characters: \"$label\" is cut to \"$jlabel\" there" "$work/err" \
    || { echo "FAIL: $what does not say the Joliet label's cut to '$jlabel'"; fail=1; }
  [ ${#ulabel} -lt ${#label} ] && grep -qxF "orbx-host: the UDF volume identifier holds ${#ulabel} characters: \"$label\" is cut to \"$ulabel\" there" "$work/err" \
    || { echo "FAIL: $what does not say the UDF volume identifier's cut to '$ulabel'"; fail=1; }
  uvid=$(udfinfo "$medium" 2>/dev/null | sed -n 's/^vid=//p')
  [ -n "$uvid" ] && [ ${#uvid} -lt ${#ulabel} ] && grep -qxF "orbx-host: the UDF primary volume descriptor's volume identifier holds ${#uvid} characters: \"$label\" is cut to \"$uvid\" there" "$work/err" \
    || { echo "FAIL: $what does not say the UDF primary volume identifier's cut to '$uvid'"; fail=1; }
}

"$run" "$exe" image "$tree" "$work/names.iso" --joliet --udf --label "$label" > "$work/raw" 2> "$work/raw-err"
code=$?
judge image "$work/names.iso"
VOR_SPTI_SCENARIO="$work/demo/demo.ini" "$run" "$exe" write "$tree" E: --joliet --udf --label "$label" \
  < /dev/null > "$work/raw" 2> "$work/raw-err"
code=$?
judge write "$work/demo/demo-dvdr.img"

# 23 renamed names: 20 said by name, the others counted.
"$run" "$exe" image "$many" "$work/many.iso" --joliet > "$work/raw" 2> "$work/raw-err"
code=$?
tr -d '\r' < "$work/raw-err" > "$work/err"
[ "$code" = 0 ] || { echo "FAIL: orbx-host image of many names ended with $code"; fail=1; }
[ "$(grep -c ' is recorded in Joliet as ' "$work/err")" = 20 ] || { echo "FAIL: not 20 of the many names are said"; fail=1; }
grep -qx 'orbx-host: and 3 more names recorded otherwise' "$work/err" || { echo "FAIL: the names not said are not counted"; cat "$work/err"; fail=1; }
[ $fail = 0 ] && echo "every name and label recorded otherwise was said, as the trees hold it"
judges_end $fail
