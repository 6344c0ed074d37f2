#!/bin/sh
# `orbx-host image --joliet --udf` over a tree of 13 folder levels below the root, with a file
# at the bottom and one halfway down, and a second branch that also passes level 8. The image
# is made (exit 0) with one warning on standard error that names the first folder past the 8
# levels of ECMA-119 (the root being level 1), in UTF-8 (its name holds letters outside
# ASCII); nothing is moved. Judged on Linux: isoinfo
# lists the deepest folder in the ISO 9660 tree and extracts its file, osirrox and 7-Zip
# extract the whole tree equal to the source, and 7-Zip lists the deepest file in the UDF tree.
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew).
set -u
. "$(dirname "$0")/../support/judges.sh"
run="$1"; exe="$2"; work="$3"
for tool in isoinfo osirrox 7zz iconv diff; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
export LC_ALL=C.UTF-8
rm -rf "$work"
tree="$work/tree"
eighth="l01/l02/l03/l04/l05/l06/l07/l08 $(printf '\303\251t\303\251')"
deep="$eighth/l09/l10/l11/l12/l13"
mkdir -p "$tree/$deep" "$tree/m01/m02/m03/m04/m05/m06/m07/m08/m09"
echo "at the bottom" > "$tree/$deep/deep.txt"
echo "halfway" > "$tree/l01/l02/l03/l04/l05/half.txt"
echo "other branch" > "$tree/m01/m02/m03/m04/m05/m06/m07/m08/m09/other.txt"

"$run" "$exe" image "$tree" "$work/deep.iso" --joliet --udf > "$work/out" 2> "$work/err"
code=$?
tr -d '\r' < "$work/err" > "$work/said"
cat "$work/said"
tr '\r' '\n' < "$work/out" | grep -v '%' | grep -v '^ *$'
fail=0
[ "$code" = 0 ] || { echo "FAIL: orbx-host image ended with $code"; exit 1; }
warnings=$(grep -c 'levels of folders' "$work/said")
[ "$warnings" = 1 ] || { echo "FAIL: $warnings depth warnings, expected one"; fail=1; }
grep -Fxq "orbx-host: warning: ISO 9660 allows 8 levels of folders; the image keeps deeper ones where they are, the first being /$eighth" "$work/said" \
  || { echo "FAIL: the warning does not name /$eighth"; fail=1; }

# The ISO 9660 name of the eighth folder is the Level 1 converter's; the levels around it are
# plain.
isoinfo -l -i "$work/deep.iso" > "$work/primary.txt" || fail=1
bottom=$(sed -n 's|^Directory listing of \(/L01/L02/L03/L04/L05/L06/L07/[^/]*/L09/L10/L11/L12/L13/\)$|\1|p' "$work/primary.txt")
[ -n "$bottom" ] || { echo "FAIL: isoinfo -l lists no folder at level 14"; fail=1; }
got=$(isoinfo -i "$work/deep.iso" -x "${bottom}DEEP.TXT;1")
[ "$got" = "at the bottom" ] || { echo "FAIL: isoinfo -x of the deepest file gives '$got'"; fail=1; }
# Joliet names come out of isoinfo in ISO-8859-1.
isoinfo -J -l -i "$work/deep.iso" | iconv -f ISO-8859-1 -t UTF-8 | grep -Fxq "Directory listing of /$deep/" \
  || { echo "FAIL: isoinfo -J -l lists no /$deep/"; fail=1; }

if ! osirrox -abort_on FAILURE -local_charset UTF-8 -joliet on -indev "$work/deep.iso" -extract / "$work/osirrox" > "$work/osirrox.log" 2>&1; then
  cat "$work/osirrox.log"; echo "FAIL: osirrox could not extract"; fail=1
elif ! diff -r "$tree" "$work/osirrox"; then
  echo "FAIL: the tree of osirrox differs"; fail=1
fi
if ! judge_7zz x -y -o"$work/7zz" "$work/deep.iso" > "$work/7zz.log" 2>&1; then
  cat "$work/7zz.log"; echo "FAIL: 7zz could not extract"; fail=1
elif ! diff -r "$tree" "$work/7zz"; then
  echo "FAIL: the tree of 7zz differs"; fail=1
fi
judge_7zz l -tudf "$work/deep.iso" > "$work/udf.txt" 2>&1
grep -Fq " $deep/deep.txt" "$work/udf.txt" || { cat "$work/udf.txt"; echo "FAIL: 7zz -tudf lists no $deep/deep.txt"; fail=1; }

[ $fail = 0 ] && echo "the 13 levels are in the image as they are, told once"
judges_end $fail
