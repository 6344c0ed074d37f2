#!/bin/sh
# Judges on Linux the SDK that `cmake --install` laid out in a prefix: the prefix holds the four
# modules, each with its .debug file, the import library and its .def file, the package files
# and the public headers, and nothing else; each module is the build's own less its debug
# sections (no .debug_* section left, its .debug file holds them, its debug link names that
# file with the file's CRC-32, as a debugger checks it, and its header keeps the build's link
# time); orbx.dll exports exactly the names of core/orbx.def. Prints each module's size and
# SizeOfImage before and after. Arguments: the prefix, core/orbx.def, the build's bin folder,
# the source's include/orbx. Exit 77 (skipped) without the cross binutils.
set -u
prefix="$1"; def="$2"; built="$3"; headers="$4"
objdump=i686-w64-mingw32-objdump; objcopy=i686-w64-mingw32-objcopy
for tool in $objdump $objcopy gzip od cmp diff; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
[ -d "$prefix" ] || { echo "no prefix $prefix"; exit 1; }
export LC_ALL=C
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail=0
modules="orbx.dll vor_spti.dll tonekit.dll orbxWAV.dll"

# The headers are judged against the source's folder below; everything else is listed here.
for module in $modules; do echo "bin/$module"; echo "bin/$module.debug"; done > "$work/expected"
printf '%s\n' lib/liborbx.dll.a lib/orbx.def lib/cmake/orbx/orbxConfig.cmake \
  lib/cmake/orbx/orbxConfigVersion.cmake >> "$work/expected"
sort -o "$work/expected" "$work/expected"
(cd "$prefix" && find . -type f ! -path './include/orbx/*' | sed 's|^\./||' | sort) > "$work/installed"
if ! diff "$work/expected" "$work/installed"; then
  echo "FAIL: the prefix holds other files than the SDK's"; fail=1
fi
if [ -d "$headers" ]; then
  [ -f "$prefix/include/orbx/orbx.h" ] || { echo "FAIL: no include/orbx/orbx.h"; fail=1; }
  diff -r "$headers" "$prefix/include/orbx" || { echo "FAIL: the installed headers differ from the source's"; fail=1; }
fi

stamp() { $objdump -p "$1" | awk -F '\t+' '$1 == "Time/Date" { print $2; exit }'; }
sizeOfImage() { printf '%d' "0x$($objdump -p "$1" | sed -n 's/^SizeOfImage[[:space:]]*//p')"; }
# The CRC-32 of a file, as eight hex digits: gzip's trailer holds it, least significant byte first.
crc32() { gzip -c < "$1" | tail -c 8 | head -c 4 | od -An -tx1 | awk '{ print $4 $3 $2 $1 }'; }

printf '%-14s %12s %12s %12s %12s\n' module "built bytes" "SizeOfImage" "installed" "SizeOfImage"
for module in $modules; do
  shipped="$prefix/bin/$module"
  [ -f "$shipped" ] || continue
  printf '%-14s %12s %12s %12s %12s\n' "$module" "$(stat -c %s "$built/$module")" "$(sizeOfImage "$built/$module")" \
    "$(stat -c %s "$shipped")" "$(sizeOfImage "$shipped")"
  if $objdump -h "$shipped" | grep -q ' \.debug_'; then
    echo "FAIL: $module keeps debug sections:"; $objdump -h "$shipped" | grep ' \.debug_'; fail=1
  fi
  $objdump -h "$shipped.debug" | grep -q ' \.debug_info ' \
    || { echo "FAIL: $module.debug holds no .debug_info"; fail=1; }
  # The link: the file's name, padded with zeros to four bytes, then the CRC-32 of the file.
  rm -f "$work/link"
  if $objcopy --dump-section ".gnu_debuglink=$work/link" "$shipped" "$work/dumped" 2>/dev/null && [ -s "$work/link" ]; then
    name=$(head -c "$(( $(stat -c %s "$work/link") - 4 ))" "$work/link" | tr -d '\000')
    linked=$(tail -c 4 "$work/link" | od -An -tx1 | awk '{ print $4 $3 $2 $1 }')
    [ "$name" = "$module.debug" ] || { echo "FAIL: $module links to '$name', not $module.debug"; fail=1; }
    [ "$linked" = "$(crc32 "$shipped.debug")" ] \
      || { echo "FAIL: $module's link carries the CRC-32 $linked, $module.debug has $(crc32 "$shipped.debug")"; fail=1; }
  else
    echo "FAIL: $module has no .gnu_debuglink section"; fail=1
  fi
  # What ships is the tested module: the same link time in its header, and the same bytes as
  # the build's once both are without debug sections (each copy stamped alike, as objcopy
  # stamps what it writes).
  [ "$(stamp "$shipped")" = "$(stamp "$built/$module")" ] \
    || { echo "FAIL: the installed $module is stamped $(stamp "$shipped"), the build's $(stamp "$built/$module")"; fail=1; }
  SOURCE_DATE_EPOCH=0 $objcopy --strip-debug "$built/$module" "$work/built-stripped" \
    && SOURCE_DATE_EPOCH=0 $objcopy --remove-section=.gnu_debuglink "$shipped" "$work/shipped-unlinked" \
    && cmp -s "$work/built-stripped" "$work/shipped-unlinked" \
    || { echo "FAIL: the installed $module is not the build's less its debug sections"; fail=1; }
done

# Export names: the left-hand side of each entry after EXPORTS.
sed -n '/^EXPORTS/,$p' "$def" | sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z_0-9]*\).*/\1/p' | grep -v '^EXPORTS$' | sort > "$work/def-names"
$objdump -p "$prefix/bin/orbx.dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' | sort > "$work/exported"
[ -s "$work/exported" ] || { echo "FAIL: no export table read from the installed orbx.dll"; fail=1; }
if ! diff "$work/def-names" "$work/exported"; then
  echo "FAIL: the installed orbx.dll's exports differ from $def"; fail=1
fi
echo "$(wc -l < "$work/exported") exports"
exit $fail
