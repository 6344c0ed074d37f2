#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root),
# then fetches the PCRE and TinyXML sources that our CMake builds with the cross compiler.
# Safe to run again: each step does only what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  wine wine32:i386 cmake ninja-build dpkg-dev googletest ccache
  icoutils genisoimage xorriso udftools libxml2-utils jq sox xxd unicode-data bchunk libcdio-utils ffmpeg dvdauthor 7zip dumpet vcdimager sg3-utils cdrskin lsdvd
)

missing=()
need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
# Source packages need deb-src entries beside the binary ones.
for f in /etc/apt/sources.list.d/debian.sources; do
  [ -f "$f" ] || continue
  if grep -q '^Types: deb$' "$f"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    need_update=1
  fi
done
if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list \
   && ! grep -q '^deb-src ' /etc/apt/sources.list; then
  grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >> /etc/apt/sources.list
  need_update=1
fi
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

third="$here/third_party"
mkdir -p "$third"
fetch_source() { # package, folder glob
  local pkg=$1 glob=$2
  if ! compgen -G "$third/$glob" >/dev/null; then
    (cd "$third" && apt-get source -q "$pkg")
  fi
}
fetch_source pcre3 'pcre3-8.39'
fetch_source tinyxml 'tinyxml-2.6.2'
# Debian's build forces TinyXML's standard-library option on every user; the library is built
# and used without it, so that one patch is taken back (the security fixes stay).
tx=$(compgen -G "$third/tinyxml-2.6.2*/" | head -1)
if grep -q '^	#define TIXML_USE_STL' "$tx/tinyxml.h"; then
  (cd "$tx" && patch -R -p1 -s < debian/patches/enforce-use-stl.patch)
fi
echo "setup: done"
