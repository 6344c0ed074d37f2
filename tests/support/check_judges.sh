#!/bin/sh
# The strict judges of judges.sh over stand-in tools that print what each case says: a warning
# on stdout or stderr fails the check at its end, a kept one and the tools' ordinary lines do
# not, and the tool's output and exit code reach the caller unchanged.
here=$(cd "$(dirname "$0")" && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for tool in udfinfo isoinfo xorriso osirrox vcd-info dumpet; do
  printf '#!/bin/sh\nprintf "%%s" "$FAKE_OUT"\nprintf "%%s" "$FAKE_ERR" >&2\nexit ${FAKE_RC:-0}\n' > "$fake/$tool"
  chmod +x "$fake/$tool"
done
status=0
# case <call> <stdout> <stderr> <tool's exit code> <exit code of the check>
case_() {
  rc=$(PATH=$fake:$PATH FAKE_OUT=$2 FAKE_ERR=$3 FAKE_RC=$4 sh -c '
    . "$1/judges.sh"
    $2 image >/dev/null 2>&1
    judges_end 0' "$here/check_judges.sh" "$here" "$1" >/dev/null 2>&1; echo $?)
  [ "$rc" = "$5" ] || { echo "FAIL: $1 printing '$2' and '$3' (exit $4) ends the check with $rc, not $5"; status=1; }
}
case_ udfinfo 'udfrev=2.50
' '' 0 0
case_ udfinfo '' 'udfinfo: Warning: Partition Space overlaps with other blocks
' 0 1
case_ udfinfo 'Warning: Extended File Entry for Metadata File has invalid Unique ID
' '' 0 1
case_ udfinfo 'Error: no anchor
' '' 1 1
case_ isoinfo 'Volume id: DISC
' '' 0 0
case_ isoinfo '' 'isoinfo: anything at all
' 0 1
case_ xorriso '' 'xorriso : NOTE : Loading ISO image tree from LBA 0
Drive current: -indev image.iso
' 0 0
case_ xorriso '' 'libisofs: WARNING : Found hidden El-Torito image
' 0 1
case_ osirrox '' 'xorriso : SORRY : Cannot find path
' 0 1
case_ xorriso 'xorriso : FAILURE : Not a known command
' '' 0 1
case_ vcd_info '++ WARN: TRACKS.SVD filesize != 2048!
' '' 0 0
case_ vcd_info '++ WARN: TRACKS.SVD filesize != 4096!
' '' 0 1
case_ vcd_info '++ ERROR: broken
' '' 0 1
case_ dumpet 'Validation Entry' '' 0 0
case_ dumpet '' '' 5 1

# What the caller gets: the tool's stdout, its stderr and its exit code.
got=$(PATH=$fake:$PATH FAKE_OUT='udfrev=2.01' FAKE_ERR='progress' FAKE_RC=3 sh -c '
  . "$1/judges.sh"
  out=$(udfinfo image 2>"$2/err"); rc=$?
  echo "$out/$(cat "$2/err")/$rc"' "$here/check_judges.sh" "$here" "$fake")
[ "$got" = "udfrev=2.01/progress/3" ] || { echo "FAIL: the caller got '$got'"; status=1; }
[ $status = 0 ] && echo "the judges fail on their warnings and on nothing else"
exit $status
