#!/usr/bin/env bash
# The long pass of the mutation harness: every parser takes INPUTS mutated inputs (one million
# unless given), in batches of BATCH, each batch a process of its own, so that a crash ends
# only its batch and the inputs after it still run. Writes the table to TABLE (fuzz-table.md
# in the build tree unless given) and keeps the input of every fault beside the program.
# Every allocation of the library ends before an inaccessible page (GUARD=0 turns it off).
#   scripts/fuzz-long.sh [INPUTS] [BATCH]    (ORBX_BUILD_DIR picks the build tree; PARSERS,
#   a space-separated list of driver names with _ for -, runs only those; FIRST, the first
#   input, so that parts of one parser's pass can run side by side and their rows be added)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBX_BUILD_DIR:-$root/build}
inputs=${1:-1000000}
batch=${2:-100000}
table=${TABLE:-$build/fuzz-table.md}
exe=$build/bin/fuzz_tests.exe
run="$root/scripts/wine-run.sh"
export ORBX_FUZZ_GUARD=${GUARD:-1}
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

cd "$build/bin"
parsers=$(ORBX_FUZZ_INPUTS=0 "$run" "$exe" --gtest_list_tests 2>/dev/null |
  awk '/^Parsers\/Fuzz(Pair)?\./ {on=1; next} /^[^ ]/ {on=0} on {sub(/^ +/, ""); sub(/ .*/, ""); sub(/.*\//, ""); print}')
[ -n "${PARSERS:-}" ] && parsers=$PARSERS
for p in $parsers; do
  start=${FIRST:-0}
  for ((first = start; first < start + inputs; first += batch)); do
    n=$((start + inputs - first < batch ? start + inputs - first : batch))
    before=$(cat "$rows.$p" 2>/dev/null | wc -l)
    if ! ORBX_FUZZ_INPUTS=$n ORBX_FUZZ_FIRST=$first ORBX_FUZZ_TABLE="$rows.$p" \
         "$run" "$exe" --gtest_filter="Parsers/Fuzz*.*/$p" >"$rows.log" 2>&1; then
      grep "^fuzz:\|escaped\|one allocation of" "$rows.log" >&2
      # A batch that wrote its row counted its faults there; one that ended without it died
      # on an input: a crash, or a hang the watchdog ended.
      [ "$(cat "$rows.$p" 2>/dev/null | wc -l)" -gt "$before" ] && continue
      kind=crash; grep -q " hang at input" "$rows.log" && kind=hang
      echo "$p 0 0 0 $([ $kind = crash ] && echo 1 || echo 0) $([ $kind = hang ] && echo 1 || echo 0) 0 0 $n" >>"$rows.$p.dead"
    fi
  done
  # The program writes its rows with CRLF; with the CR left on, the times would compare as text.
  cat "$rows.$p" "$rows.$p.dead" 2>/dev/null | awk -v p="$p" '
    { sub(/\r$/, ""); inputs += ($9 != "" ? 0 : $2); clean += $3; ok += $4; crash += $5; hang += $6; if ($7 > slow) slow = $7;
      if ($8 > largest) largest = $8; if ($9 != "") lost += $9 }
    END { printf "| %s | %d | %d | %d | %d | %d | %.1f ms | %.0f |%s\n", p, inputs, clean, ok, crash, hang, slow, largest,
          lost ? " " lost " inputs in dead batches" : "" }' >>"$rows"
  rm -f "$rows.$p" "$rows.$p.dead"
done
{
  echo "| parser | inputs | clean errors | successes | crashes | hangs | slowest input | largest allocation (bytes) |"
  echo "|---|---|---|---|---|---|---|---|"
  cat "$rows"
} >"$table"
rm -f "$rows.log"
cat "$table"
