#!/bin/sh
# Configures and builds a CMake project of host programs afresh against an installed SDK, as a
# project outside this source tree would be: the toolchain file and the prefix are all it is
# given. Every include folder of its compile commands must then lie in the prefix or in the
# project itself, so that a package that pointed into this source tree would fail here.
# Arguments: the project's source folder, its build folder (made anew), the toolchain file, the
# prefix, and any further cache settings.
set -u
source="$1"; binary="$2"; toolchain="$3"; prefix="$4"; shift 4
unset CMAKE_PREFIX_PATH orbx_DIR orbx_ROOT
rm -rf "$binary"
cmake -S "$source" -B "$binary" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DCMAKE_PREFIX_PATH=$prefix" "$@" || exit 1
cmake --build "$binary" || exit 1
outside=$(grep -o -- '-I[^ "]*\|-isystem [^ "]*' "$binary/compile_commands.json" | sed 's/^-I//; s/^-isystem //' | sort -u \
  | while read -r dir; do
      case "$dir" in "$prefix"/*|"$source"|"$source"/*|"$binary"|"$binary"/*) ;; *) echo "$dir" ;; esac
    done)
[ -z "$outside" ] || { echo "FAIL: include folders outside the prefix and the project:"; echo "$outside"; exit 1; }
exit 0
