#!/bin/sh
# Ctrl+C during orbx-host's longer steps, as a user presses it at the terminal: orbx-host runs
# under Wine in a terminal of its own (script), so that its progress line shows, and once the
# line names the step, its Wine process gets SIGINT, which Wine hands to it as CTRL_C_EVENT.
#   image   saving a tree of 3 GiB: exit code 130, "aborted", and neither the image nor a
#           part of it is left; the same through the wrapper, in a terminal (whose Ctrl+C
#           reaches the whole foreground group, and where the progress shows while it runs)
#           and into a pipe: the wrapper's exit code 130
#   extract copying a file of 1 GiB out of an image: exit code 130, "aborted", and neither
#           the output nor its part file is left
#   late    image and extract of 300 MiB with Ctrl+C once the save shows 100 %, an earlier
#           file in the output's place: once "stopping" is said the command ends aborted and
#           the earlier file stays, else the output is whole and in place
#   write   writing an image of 1.5 GiB to a virtual DVD+RW that remembers its disc: exit code
#           130 and "aborted"; a fresh process then writes and verifies an image on the same
#           drive, whose disc holds it
#   read, copy   reading a virtual DVD-ROM of 1.5 GiB into an ISO image and into a CUE sheet
#           over its BIN: exit code 130, "aborted", and no file of the output is left
#   close   closing a DVD-R, which the library waits out (the drive answers NOT READY with its
#           progress for some seconds): orbx-host says that it waits, and once the disc is
#           closed ends with "aborted" and exit code 130 instead of verifying
#   twice   the same with a second press while it waits: "ended at once" and exit code 130
# Arguments: the Wine wrapper, orbx-host.exe, a work folder (made anew), an ISO image to write
# after the abort.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"
rm -rf "$work" && mkdir -p "$work/tree" || exit 1
work=$(cd "$work" && pwd)
trap 'rm -rf "$work/tree" "$work"/*.img "$work"/big.iso "$work/extract-tree" "$work/extract.iso" "$work"/read.* "$work"/copy.*' EXIT
command -v script >/dev/null 2>&1 || { echo "script missing (util-linux): skipped"; exit 77; }

# The wrapper makes the prefix ready; the runs below need a terminal, which the wrapper's
# files are not, so they call Wine themselves with its settings.
"$run" "$exe" --help > /dev/null || exit 1
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$(dirname "$(cd "$(dirname "$exe")" && pwd)")/wineprefix"
fi
export WINEDEBUG=-all XDG_DATA_HOME="$WINEPREFIX/xdg-data"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"

cat > "$work/demo.ini" <<EOF
[Scenario]
Adapters=1

[Adapter0]
Identifier=ABORT
Targets=3
MaxTransfer=65536

[Adapter0.Target0]
Vendor=EMUDRV
Product=ABORT RECORDER
Revision=1.00
DriveLetter=E
Medium=DVD+RW
Image=dvdrw.img
Persist=1

[Adapter0.Target1]
Vendor=EMUDRV
Product=CLOSING RECORDER
Revision=1.00
DriveLetter=F
Medium=DVD-R
Status=blank
Image=dvdr.img

; The test unit ready polls after the session's cache flush answer "in progress" for six of
; the library's one-second polls.
[Adapter0.Target1.Fault0]
Kind=NotReadyProgress
Opcode=0x00
Skip=5
Count=6
Sense=02/04/07
ProgressStart=0
ProgressStep=10000

[Adapter0.Target2]
Vendor=EMUDRV
Product=BIG READER
Revision=1.00
DriveLetter=G
Profiles=0008,0010
Medium=DVD-ROM
Image=big-dvdrom.img
EOF
truncate -s 1536M "$work/big-dvdrom.img" || exit 1
export VOR_SPTI_SCENARIO="$work/demo.ini"

# The Wine process of orbx-host.exe among the descendants of a process.
wine_process() {
  for child in $(ps -o pid= --ppid "$1"); do
    case "$(readlink "/proc/$child/exe" 2>/dev/null)" in
    *wine*) tr '\0' ' ' < "/proc/$child/cmdline" 2>/dev/null | grep -q 'orbx-host\.exe' && echo "$child" ;;
    esac
    wine_process "$child"
  done
}

# What the terminal showed, one line per line or redraw: Wine's console moves the cursor over
# a blank instead of writing it, and hides the cursor around every character.
shown() {
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[a-zA-Z]//g' "$1" | tr '\r' '\n' |
    grep -v -e '^ *$' -e '^wine: ' -e ':fixme:' -e '^Script '
}

fail=0
# interrupt <name> <step shown> <presses> <orbx-host's arguments...>: runs orbx-host in a
# terminal, sends SIGINT once the step shows (and a second one once it says it waits), and
# leaves its exit code in $code and what it said in $work/<name>.said.
interrupt() {
  name=$1 step=$2 presses=$3
  shift 3
  printf '%s\n' "stty cols 200 2>/dev/null; cd '$PWD' && wine '$exe' $* ; echo \$? > '$work/$name.code'" > "$work/$name.sh"
  rm -f "$work/$name.code"
  SHELL=/bin/sh script -qfec "sh '$work/$name.sh'" "$work/$name.typescript" > /dev/null 2>&1 &
  terminal=$!
  pid=""
  tries=0
  while [ $tries -lt 1200 ] && [ ! -f "$work/$name.code" ]; do
    if shown "$work/$name.typescript" 2>/dev/null | grep -q "^$step "; then
      pid=$(wine_process "$terminal" | head -n 1)
      [ -n "$pid" ] && break
    fi
    sleep 0.05
    tries=$((tries + 1))
  done
  if [ -n "$pid" ]; then
    kill -INT "$pid"
    if [ "$presses" = 2 ]; then
      tries=0
      while [ $tries -lt 200 ] && [ ! -f "$work/$name.code" ] \
        && ! shown "$work/$name.typescript" | grep -q 'waiting for it to end'; do
        sleep 0.05
        tries=$((tries + 1))
      done
      kill -INT "$pid" 2>/dev/null
    fi
  else
    echo "FAIL: $name: orbx-host ended or hung before \"$step\" showed"
    fail=1
    kill "$terminal" 2>/dev/null
  fi
  wait "$terminal"
  code=$(cat "$work/$name.code" 2>/dev/null || echo none)
  shown "$work/$name.typescript" > "$work/$name.said"
  echo "$name: exit $code"
  # The last redraw of the step tells how far it came before it stopped.
  grep "^$step " "$work/$name.said" | tail -n 1 | sed 's/^/    /'
  grep -v '%' "$work/$name.said" | sed 's/^/    /'
  # The close is one the library waits out: it runs to its end by design.
  if [ "$step" != closing ] && grep "^$step " "$work/$name.said" | tail -n 1 | grep -q ' 100%'; then
    echo "FAIL: $name: the step ran to its end"
    fail=1
  fi
}
judge() {
  name=$1 expected=$2 pattern=$3
  [ "$code" = "$expected" ] || { echo "FAIL: $name: exit code $code, expected $expected"; fail=1; }
  grep -Eq -- "$pattern" "$work/$name.said" || { echo "FAIL: $name: no line matches: $pattern"; fail=1; }
}

# Two sparse files: the save reads zeros quickly, and it still runs for seconds.
truncate -s 1536M "$work/tree/one.bin" "$work/tree/two.bin" || exit 1
interrupt image saving 1 image "$work/tree" "$work/out.iso"
judge image 130 '^orbx-host: aborted$'
grep -q 'Ctrl+C: stopping' "$work/image.said" || { echo "FAIL: image: the press was not told"; fail=1; }
for left in "$work/out.iso" "$work"/out.iso.*; do
  [ ! -e "$left" ] || { echo "FAIL: image: $left is left"; fail=1; }
done

# Through the wrapper, as the README runs orbx-host. In a terminal the progress shows while the
# save runs, and Ctrl+C, which the terminal sends to its whole foreground group (the shell
# that ran the wrapper waits it out, as an interactive one would not be in that group), stops
# the command: the wrapper ends with its exit code 130.
printf '%s\n' "stty cols 200 2>/dev/null; trap : INT; ps -o pgid= -p \$\$ > '$work/wrapped.pgid'; cd '$PWD' && '$run' '$exe' image '$work/tree' '$work/wrapped.iso'; echo \$? > '$work/wrapped.code'" \
  > "$work/wrapped.sh"
SHELL=/bin/sh script -qfec "sh '$work/wrapped.sh'" "$work/wrapped.typescript" > /dev/null 2>&1 &
terminal=$!
tries=0
while [ $tries -lt 1200 ] && [ ! -f "$work/wrapped.code" ] && ! shown "$work/wrapped.typescript" 2>/dev/null | grep -q '^saving '; do
  sleep 0.05
  tries=$((tries + 1))
done
if [ -f "$work/wrapped.code" ] || ! shown "$work/wrapped.typescript" | grep -q '^saving '; then
  echo "FAIL: wrapped: the progress did not show while the command ran"
  fail=1
fi
kill -INT "-$(tr -d ' ' < "$work/wrapped.pgid")" 2>/dev/null
wait "$terminal"
code=$(cat "$work/wrapped.code" 2>/dev/null || echo none)
shown "$work/wrapped.typescript" > "$work/wrapped.said"
echo "wrapped: exit $code"
grep -v '%' "$work/wrapped.said" | sed 's/^/    /'
judge wrapped 130 '^orbx-host: aborted$'
# Into a pipe the output comes at the end, and the exit code is still the program's.
setsid sh -c "trap : INT; { trap : INT; '$run' '$exe' image '$work/tree' '$work/piped.iso'; echo \$? > '$work/piped.code'; } 2>&1 | (trap '' INT; exec cat > '$work/piped.said')" &
piped=$!
tries=0
while [ $tries -lt 1200 ] && [ ! -f "$work/piped.code" ] && [ -z "$(ls "$work" | grep '^piped\.iso')" ]; do
  sleep 0.05
  tries=$((tries + 1))
done
sleep 1
kill -INT "-$(ps -o pgid= -p "$piped" | tr -d ' ')" 2>/dev/null
wait "$piped"
code=$(cat "$work/piped.code" 2>/dev/null || echo none)
tr -d '\r' < "$work/piped.said" > "$work/piped.txt" && mv "$work/piped.txt" "$work/piped.said"
echo "piped: exit $code"
sed 's/^/    /' "$work/piped.said"
judge piped 130 '^orbx-host: aborted$'
for left in "$work"/wrapped.iso* "$work"/piped.iso*; do
  [ ! -e "$left" ] || { echo "FAIL: wrapped: $left is left"; fail=1; }
done

mkdir -p "$work/extract-tree" && truncate -s 1024M "$work/extract-tree/big.bin" || exit 1
"$run" "$exe" image "$work/extract-tree" "$work/extract.iso" > /dev/null 2>&1 < /dev/null \
  || { echo "FAIL: extract: no image to extract from"; fail=1; }
rm -rf "$work/extract-tree"
interrupt extract saving 1 extract "$work/extract.iso" big.bin "$work/big.out"
judge extract 130 '^orbx-host: aborted$'
for left in "$work/big.out" "$work"/big.out.*; do
  [ ! -e "$left" ] || { echo "FAIL: extract: $left is left"; fail=1; }
done
rm -f "$work/extract.iso"

# late <name> <output> <orbx-host's arguments>: Ctrl+C once the save shows 100 %, with an
# earlier file in the output's place. Once "stopping" is said, the command ends aborted and the
# earlier file stays; else the output is whole and in place (a press it saw told as such).
late() {
  name=$1 output=$2
  shift 2
  printf 'earlier\n' > "$output"
  printf '%s\n' "stty cols 200 2>/dev/null; cd '$PWD' && wine '$exe' $* ; echo \$? > '$work/$name.code'" > "$work/$name.sh"
  rm -f "$work/$name.code"
  SHELL=/bin/sh script -qfec "sh '$work/$name.sh'" "$work/$name.typescript" > /dev/null 2>&1 &
  terminal=$!
  tries=0
  while [ $tries -lt 6000 ] && [ ! -f "$work/$name.code" ]; do
    if shown "$work/$name.typescript" 2>/dev/null | grep -q '^saving  *100%'; then
      pid=$(wine_process "$terminal" | head -n 1)
      [ -n "$pid" ] && kill -INT "$pid"
      break
    fi
    sleep 0.01
    tries=$((tries + 1))
  done
  wait "$terminal"
  code=$(cat "$work/$name.code" 2>/dev/null || echo none)
  shown "$work/$name.typescript" | grep -v '%' > "$work/$name.said"
  echo "$name: exit $code"
  sed 's/^/    /' "$work/$name.said"
  if grep -q 'Ctrl+C: stopping' "$work/$name.said"; then
    judge "$name" 130 '^orbx-host: aborted$'
    [ "$(cat "$output")" = earlier ] || { echo "FAIL: $name: stopping was said, and the output was made"; fail=1; }
  else
    judge "$name" 0 "^$output: [0-9]+ bytes"
    [ "$(stat -c %s "$output")" -gt 1000000 ] || { echo "FAIL: $name: the output is not in place"; fail=1; }
  fi
  for left in "$output".*; do
    [ ! -e "$left" ] || { echo "FAIL: $name: $left is left"; fail=1; }
  done
  rm -f "$output"
}
mkdir -p "$work/late-tree" && truncate -s 300M "$work/late-tree/late.bin" || exit 1
for round in 1 2; do
  late "late-image-$round" "$work/late.iso" image "$work/late-tree" "$work/late.iso"
done
"$run" "$exe" image "$work/late-tree" "$work/late-source.iso" > /dev/null 2>&1 < /dev/null \
  || { echo "FAIL: late: no image to extract from"; fail=1; }
for round in 1 2; do
  late "late-extract-$round" "$work/late.out" extract "$work/late-source.iso" late.bin "$work/late.out"
done
rm -rf "$work/late-tree" "$work/late-source.iso"

truncate -s 1536M "$work/big.iso" || exit 1
interrupt write writing 1 write "$work/big.iso" E:
judge write 130 '^orbx-host: aborted$'
grep -q '^written' "$work/write.said" && { echo "FAIL: write: the aborted write claims the disc written"; fail=1; }

"$run" "$exe" write "$iso" E: > "$work/again.said" 2>&1 < /dev/null
code=$?
tr -d '\r' < "$work/again.said" > "$work/again.txt" && mv "$work/again.txt" "$work/again.said"
echo "the write in a fresh process: exit $code"
sed 's/^/    /' "$work/again.said"
judge again 0 '^written and verified$'
cmp -n "$(stat -c %s "$iso")" "$iso" "$work/dvdrw.img" || { echo "FAIL: the DVD+RW does not hold the image"; fail=1; }

for name in close twice; do
  rm -f "$work/dvdr.img"
  presses=1
  [ $name = twice ] && presses=2
  interrupt $name closing $presses write "$iso" F:
  grep -q 'Ctrl+C: the drive cannot be stopped while closing; waiting for it to end' "$work/$name.said" \
    || { echo "FAIL: $name: the wait was not told"; fail=1; }
  grep -q '^verifying' "$work/$name.said" && { echo "FAIL: $name: the verification began after the press"; fail=1; }
done
judge close 130 '^orbx-host: aborted$'
judge twice 130 'Ctrl\+C again: ended at once'
grep -q '^orbx-host: aborted$' "$work/twice.said" && { echo "FAIL: twice: it waited for the close"; fail=1; }

interrupt read saving 1 read G: "$work/read.iso"
judge read 130 '^orbx-host: aborted$'
interrupt copy saving 1 copy G: "$work/copy.cue"
judge copy 130 '^orbx-host: aborted$'
for left in read.iso read.iso.tmp copy.cue copy.cue.tmp copy.bin copy.bin.tmp; do
  [ ! -e "$work/$left" ] || { echo "FAIL: $left is left"; fail=1; }
done
exit $fail
