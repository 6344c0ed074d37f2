#!/bin/sh
# `orbx-host <command> --help` for every command, the option anywhere among the command's
# words: exit code 0, nothing on standard error, and on standard output that command's usage
# alone (its own entries, no other command's) with an option or operand of its own.
# Arguments: the Wine wrapper and orbx-host.exe.
set -u
run="$1"; exe="$2"
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
fail=0
# command, a word its usage must name, words before --help
check() {
  command="$1"; word="$2"; shift 2
  "$run" "$exe" "$command" "$@" --help > "$out/raw" 2> "$out/err" < /dev/null
  code=$?
  tr -d '\r' < "$out/raw" > "$out/said"
  grep -v -e '^wine: ' -e ':fixme:' -e ':err:' "$out/err" > "$out/errors"
  printf '%s --help: exit %s\n' "$command" "$code"
  [ "$code" = 0 ] || { echo "FAIL: $command: exit code $code"; cat "$out/said" "$out/errors"; fail=1; }
  [ -s "$out/errors" ] && { echo "FAIL: $command: said on standard error:"; cat "$out/errors"; fail=1; }
  head -n 1 "$out/said" | grep -q '^usage: orbx-host' || { echo "FAIL: $command: no usage line"; fail=1; }
  grep -q "^  $command " "$out/said" || grep -qx "  $command" "$out/said" \
    || { echo "FAIL: $command: its usage is not there"; cat "$out/said"; fail=1; }
  others=$(grep -E '^  [a-z]' "$out/said" | grep -v -e "^  $command " -e "^  $command\$")
  [ -z "$others" ] || { echo "FAIL: $command: other commands listed: $others"; fail=1; }
  grep -qF -- "$word" "$out/said" || { echo "FAIL: $command: $word is not named"; fail=1; }
}
check image --udf-revision
check drives "list the drives"
check disc --xml
check write --multisession
check write --no-verify build/demo.iso E:
check erase --full F:
check videocd --svcd
check audio file.wav
check copy out.vordisc
check read out.iso D:
check ls --joliet
check extract "<path>" a.iso docs/a.txt
exit $fail
