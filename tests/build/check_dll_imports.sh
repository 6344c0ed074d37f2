#!/bin/sh
# A host must be able to load the DLL on a bare Windows: it may import only the system's own
# DLLs (the C and C++ runtimes and winpthread are linked in statically). The same holds for a
# host program built against the SDK, which may import, besides, the DLLs named after the file.
dll=$1
shift
also=$(echo "$*" | tr 'A-Z' 'a-z')
command -v i686-w64-mingw32-objdump >/dev/null || { echo "i686-w64-mingw32-objdump missing: skipped"; exit 77; }
imports=$(i686-w64-mingw32-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table read from $dll"; exit 1; }
status=0
for name in $imports; do
  case "$name" in
    kernel32.dll|user32.dll|gdi32.dll|shell32.dll|shlwapi.dll|ole32.dll|oleaut32.dll|advapi32.dll|\
    version.dll|winmm.dll|iphlpapi.dll|comctl32.dll|msvcrt.dll|ws2_32.dll|setupapi.dll|cfgmgr32.dll|\
    api-ms-win-*) echo "ok: $name" ;;
    *) case " $also " in
         *" $name "*) echo "ok: $name" ;;
         *) echo "not a Windows system DLL: $name"; status=1 ;;
       esac ;;
  esac
done
exit $status
