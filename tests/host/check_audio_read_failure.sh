#!/bin/sh
# `orbx-host audio` of a WAV file whose sound cannot be read past its first 96 KiB: the file
# lies in an ext4 file system on a loop device that is cut short once mounted, so that its
# header reads and the rest fails with an I/O error, as a failing disk or a lost share does.
# Saved as a CUE sheet, the command must end with exit code 1 and leave neither the sheet nor
# its BIN; written onto the demo's blank CD-RW (in a copy of demo.ini of its own) it must end
# with exit code 1, never "written", and leave no finished disc. Neither may end as a track of
# zeros. Mounting needs root (CI runs as root); elsewhere the test skips.
# Arguments: wine-run.sh, orbx-host.exe, a work folder (made anew), demo.ini and the ISO image of
# its reader.
set -u
run="$1"; exe="$2"; work="$3"; ini="$4"; iso="$5"
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the loop device needs root"
  exit 77
fi
for tool in sox mke2fs debugfs losetup; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done
umount "$work/mnt" 2>/dev/null
rm -rf "$work"
mkdir -p "$work/src" "$work/mnt"
cp "$ini" "$work/demo.ini" && cp "$iso" "$work/demo.iso" || exit 1
sox -n -r 44100 -c 2 -b 16 "$work/src/cut.wav" synth 3 sine 1000 vol 0.5
# Blocks of 1 KiB; the file's data lie in one extent, whose first block debugfs gives.
mke2fs -q -t ext4 -b 1024 -d "$work/src" "$work/fs.img" 4M > /dev/null || { echo "SKIP: mke2fs failed"; exit 77; }
first=$(debugfs -R "stat /cut.wav" "$work/fs.img" 2>/dev/null | sed -n 's/.*(0-[0-9]*):\([0-9]*\)-.*/\1/p' | head -n 1)
[ -n "$first" ] || { echo "FAIL: debugfs found no extent of cut.wav"; exit 1; }
dev=$(losetup -f --show "$work/fs.img") || { echo "SKIP: no loop device here"; exit 77; }
if ! mount -o ro "$dev" "$work/mnt"; then
  losetup -d "$dev"
  echo "SKIP: no ext4 can be mounted here"
  exit 77
fi
out=$(mktemp -d) || exit 1
trap 'umount "$work/mnt"; losetup -d "$dev"; rm -rf "$out"' EXIT
truncate -s $(( (first + 96) * 1024 )) "$work/fs.img"
losetup -c "$dev"
wav="$work/mnt/cut.wav"
if cat "$wav" > /dev/null 2>&1; then
  echo "SKIP: the loop device still reads the whole file"
  exit 77
fi
export VOR_SPTI_SCENARIO="$work/demo.ini"

fail=0
say() {
  "$run" "$exe" "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null
  code=$?
  cat "$out/stdout" "$out/stderr" | tr -d '\r' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' > "$out/said"
  printf 'orbx-host %s: exit %s\n' "$*" "$code"
  sed 's/^/    /' "$out/said"
}

say audio "$work/out.cue" "$wav"
[ "$code" = 1 ] || { echo "FAIL: saving: exit code $code, expected 1"; fail=1; }
tail -n 1 "$out/said" | grep -Eq '^orbx-host: cannot write .*out\.cue: .+' \
  || { echo "FAIL: saving: the last line does not say the sheet could not be written, and why"; fail=1; }
for made in out.cue out.bin; do
  [ -e "$work/$made" ] && { echo "FAIL: saving: $made is left"; fail=1; }
done

say audio F: "$wav"
[ "$code" = 1 ] || { echo "FAIL: writing: exit code $code, expected 1"; fail=1; }
grep -q '^written' "$out/said" && { echo "FAIL: writing: the disc is called written"; fail=1; }
tail -n 1 "$out/said" | grep -Eq '^orbx-host: the write failed: .+' \
  || { echo "FAIL: writing: the last line does not say the write failed, and why"; fail=1; }
say disc F:
grep -Eq '^disc: +CD-RW, complete' "$out/said" && { echo "FAIL: writing: the CD-RW holds a finished disc"; fail=1; }

[ $fail = 0 ] && echo "the unreadable sound failed the sheet and the write, with nothing left"
exit $fail
