#!/bin/sh
# `orbx-host image --level` with each level: every name of the ISO 9660 tree as isoinfo lists
# it (no Joliet) keeps that level's rules, the longest name of the tree shows the level was
# not a narrower one, no entry is lost, and xorriso reads the tree without a warning.
#   1      8.3 names of capitals, digits and "_" (folders 8 characters)
#   2      up to 31 such characters
#   romeo  the names as the folder has them, up to 128 characters, in capitals, without
#          the characters ISO 9660 keeps for itself (* \ : ; ? /) and without a version
# Arguments: wine-run.sh, orbx-host.exe, the tree to image (make_host_tree.sh), a work folder.
set -u
run="$1"; exe="$2"; tree="$3"; work="$4"
. "$(dirname "$0")/../support/judges.sh"
for tool in isoinfo xorriso; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work"
entries=$(cd "$tree" && find . -mindepth 1 | wc -l)
fail=0
# level | the rule every name (without its ";1") must match | a name that must be there
while read -r level rule witness; do
  iso="$work/level-$level.iso"
  "$run" "$exe" image "$tree" "$iso" --level "$level" < /dev/null > "$work/out" 2>&1
  code=$?
  tr -d '\r' < "$work/out"
  [ "$code" = 0 ] || { echo "FAIL: level $level: orbx-host image ended with $code"; fail=1; continue; }
  # Romeo names carry no version; a ";1" left on one fails its rule.
  versions='s/;1$//'; [ "$level" = romeo ] && versions=
  isoinfo -f -i "$iso" | sed "$versions" > "$work/listed" || { echo "FAIL: level $level: isoinfo -f"; fail=1; continue; }
  witness=$(printf '%s' "$witness" | tr '+' ' ')
  grep -qxF -- "$witness" "$work/listed" || { echo "FAIL: level $level: no $witness in the tree"; fail=1; }
  bad=$(tr '/' '\n' < "$work/listed" | grep -v '^$' | grep -Ev -- "$rule")
  [ -z "$bad" ] || { echo "FAIL: level $level: names against its rules:"; echo "$bad"; fail=1; }
  listed=$(wc -l < "$work/listed")
  [ "$listed" = "$entries" ] || { echo "FAIL: level $level: $listed entries, the tree has $entries"; fail=1; }
  xorriso -indev "$iso" -find / > /dev/null || { echo "FAIL: level $level: xorriso cannot read the image"; fail=1; }
  rm -f "$iso"
done <<'END'
1 ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{0,3})?$ /DOCUMENT/LETTERS_/A_RATHER.TXT
2 ^[A-Z0-9_.]{1,31}$ /DOCUMENTS/LETTERS_2026/A_RATHER_LONG_LETTER_NAME.TXT
romeo ^[^a-z*\\:;?]{1,128}$ /DOCUMENTS/LETTERS+2026/A+RATHER+LONG+LETTER+NAME.TXT
END
[ $fail = 0 ] && echo "every level's names keep its rules"
judges_end $fail
