#!/bin/sh
# Runs `orbx-host write --simulate` onto virtual recorders whose commands go to a log file,
# one road a row. Where the medium has a test write, the run must end with exit code 0 and
# "simulated", every WRITE in the log must come after a MODE SELECT whose write parameters
# page sets Test Write (and none that clears it), and the disc's image must stay empty. Where
# it has none (DVD+R, BD-R), the run must end with exit code 2 before anything is written.
# Arguments: the Wine wrapper, orbx-host.exe, the work folder, the image to write.
set -u
run="$1"; exe="$2"; work="$3"; iso="$4"
[ -f "$iso" ] || { echo "no image to write: $iso"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT

# Reads a command log on standard input; prints "tw=N writes=N bad=N" where bad counts the
# WRITEs sent while the last MODE SELECT's page 05 did not set Test Write.
judge() {
  awk '
    function nibble(c) { return index("0123456789abcdef", c) - 1 }
    function byte(hex, i) { return nibble(substr(hex, 2 * i + 1, 1)) * 16 + nibble(substr(hex, 2 * i + 2, 1)) }
    {
      cdb = $2; op = substr(cdb, 1, 2); data = ""
      for (i = 1; i <= NF; i++) if ($i == "OUT") data = $(i + 1)
      if ($4 != "00") next
      if ((op == "55" || op == "15") && data != "") {
        # MODE SELECT (10) or (6): the header, the block descriptors, then the pages.
        at = op == "55" ? 8 + byte(data, 6) * 256 + byte(data, 7) : 4 + byte(data, 3)
        if (byte(data, at) % 64 == 5) { testWrite = int(byte(data, at + 2) / 16) % 2; tw += testWrite }
      }
      if (op == "2a" || op == "aa") { writes++; if (!testWrite) bad++ }
    }
    END { printf "tw=%d writes=%d bad=%d\n", tw, writes, bad }'
}

fail=0
n=0
# row WHAT MEDIUM EXPECTED-EXIT
row() {
  what="$1"; medium="$2"; expected="$3"
  n=$((n + 1))
  ini="$work/sim$n.ini"
  printf '%s\n' "[Scenario]" "Adapters=1" "[Adapter0]" "Targets=1" "MaxTransfer=65536" \
    "[Adapter0.Target0]" "Vendor=EMUDRV" "Product=SIM RECORDER" "Revision=1.00" "DriveLetter=E" \
    "Medium=$medium" "Status=blank" "Image=sim$n.img" "CommandLog=sim$n.log" > "$ini"
  : > "$work/sim$n.img"
  VOR_SPTI_SCENARIO="$ini" "$run" "$exe" write "$iso" E: --simulate < /dev/null > "$out/stdout" 2> "$out/stderr"
  code=$?
  cat "$out/stdout" "$out/stderr" | tr '\r' '\n' | grep -v -e '^wine: ' -e ':fixme:' -e ':err:' -e '^$' > "$out/said"
  verdict=$(tr -d '\r' < "$work/sim$n.log" | judge)
  printf '%s: exit %s: %s: %s\n' "$what" "$code" "$(tail -n 1 "$out/said")" "$verdict"
  [ "$code" = "$expected" ] || { echo "FAIL: $what: exit code $code, expected $expected"; cat "$out/said"; fail=1; }
  [ -s "$work/sim$n.img" ] && { echo "FAIL: $what: the disc's image holds $(wc -c < "$work/sim$n.img") bytes"; fail=1; }
  case "$verdict" in *" bad=0") ;; *) echo "FAIL: $what: a WRITE went out without Test Write"; fail=1 ;; esac
  if [ "$expected" = 0 ]; then
    grep -q '^simulated$' "$out/said" || { echo "FAIL: $what: no line says simulated"; fail=1; }
    case "$verdict" in
      "tw=0 "*) echo "FAIL: $what: no MODE SELECT set Test Write"; fail=1 ;;
      *" writes=0 "*) echo "FAIL: $what: the simulation sent no WRITE"; fail=1 ;;
    esac
  else
    grep -q 'has no test write' "$out/said" || { echo "FAIL: $what: the refusal does not say why"; fail=1; }
    case "$verdict" in *" writes=0 "*) ;; *) echo "FAIL: $what: WRITEs reached the drive"; fail=1 ;; esac
  fi
}

# The CD-R road is the one the drive class chooses, session at once.
row "CD-R" CD-R 0
# Erasable, but blank: nothing to erase before the test write.
row "CD-RW" CD-RW 0
row "DVD-R" DVD-R 0
row "DVD+R, no test write" DVD+R 2
row "BD-R, no test write" BD-R 2
[ $fail = 0 ] && echo "every simulation left its disc blank, and the media without test write were refused"
exit $fail
