#!/bin/sh
# The strict judges of judges.sh over stand-in tools that print what each case says: a warning
# on stdout or stderr fails the check at its end, a kept one and the tools' ordinary lines do
# not, and the tool's output and exit code reach the caller unchanged.
here=$(cd "$(dirname "$0")" && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for tool in udfinfo isoinfo xorriso osirrox vcd-info vcdxrip dumpet cd-info xmllint cdrskin bchunk sox soxi lsdvd 7zz; do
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
case_ vcd_xrip '' '++ WARN: unsupported entry type
' 0 1
case_ dumpet 'Validation Entry' '' 0 0
case_ dumpet '' '' 5 1
case_ cd_info '  1: 00:02:00  000000 data
' '' 0 0
case_ cd_info '' '++ WARN: error in line 3
' 0 1
case_ xmllint 'CD-R' '' 0 0
case_ xmllint '' 'report.xml:3: parser error : Opening and ending tag mismatch
' 1 1
case_ xmllint '' 'XPath set is empty
' 10 1
case_ cdrskin 'Input Sheet Version = 0.7T
' 'cdrskin 1.5.4 : limited cdrecord compatibility wrapper for libburn
' 0 0
case_ cdrskin '' 'cdrskin: FAILURE : Cannot open CD-TEXT pack file
' 3 1
case_ bchunk 'Track  1: MODE1/2352    01 00:00:00
 1: x01.iso        0/0    MB  [********************] 100 %
' '' 0 0
case_ bchunk ' 2: x02.cdr        0/0    MB  [********************]  92 %
' '' 0 1
case_ bchunk 'Track  1: MODE9/2352   (?)  01 00:00:00
' '' 0 1
case_ bchunk '' 'Could not open BIN
' 1 1
case_ sox '' 'RMS lev dB   -24.08
' 0 0
case_ sox '' 'sox WARN dither: dither clipped 2762 samples; decrease volume?
' 0 1
case_ soxi '5880000
' '' 0 0
case_ soxi '' 'soxi FAIL formats: can'"'"'t open input file
' 1 1
case_ lsdvd 'libdvdread: Encrypted DVD support unavailable.
Title: 01, Length: 00:00:01.000
' '' 0 0
case_ lsdvd '' 'libdvdread: DVDOpenFileUDF:UDFFindFile /VIDEO_TS/VIDEO_TS.IFO failed
' 0 1
case_ judge_7zz 'Files: 3
Everything is Ok
' '' 0 0
case_ judge_7zz 'WARNINGS:
There are data after the end of archive

Archives with Warnings: 1
Warnings: 1
' '' 0 0
case_ judge_7zz 'WARNINGS:
Unexpected end of archive
' '' 0 1
case_ judge_7zz 'Path = out.iso
Type = Udf
WARNINGS:
Headers Error
Physical Size = 6914048
' '' 0 1
case_ judge_7zz 'Errors: 1
' 'ERROR: out.iso : Cannot open the file as archive
' 2 1
case_ judge_7zz 'Can'"'"'t open as archive: 1
' '' 2 1

# What the caller gets: the tool's stdout, its stderr and its exit code.
got=$(PATH=$fake:$PATH FAKE_OUT='udfrev=2.01' FAKE_ERR='progress' FAKE_RC=3 sh -c '
  . "$1/judges.sh"
  out=$(udfinfo image 2>"$2/err"); rc=$?
  echo "$out/$(cat "$2/err")/$rc"' "$here/check_judges.sh" "$here" "$fake")
[ "$got" = "udfrev=2.01/progress/3" ] || { echo "FAIL: the caller got '$got'"; status=1; }
[ $status = 0 ] && echo "the judges fail on their warnings and on nothing else"
exit $status
