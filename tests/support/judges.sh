# Sourced by every check script that judges an image the library wrote: udfinfo, isoinfo,
# xorriso, osirrox, dumpet and vcd_info (for vcd-info) become strict. Each runs the real tool,
# hands on its output and exit code unchanged, and notes every warning it gave, on stdout or
# stderr, unless judges-kept.txt beside this file keeps that exact text for that tool. A
# script ends with judges_end <its status>, which names the warnings and fails when there was
# one; the notes live in a file because the tools mostly run in command substitutions.
#   udfinfo   lines that begin "Warning:" or "Error", after the tool's name or not
#   isoinfo   anything on stderr
#   xorriso, osirrox   messages of severity WARNING or worse (SORRY, MISHAP, FAILURE, FATAL,
#             ABORT); the banner, drive, media and NOTE lines are none
#   vcd-info  lines that begin "++ WARN" or "++ ERROR"
#   dumpet    a failure: call it only on images that must be bootable
judges_kept=$(cd "$(dirname "$0")/../support" && pwd)/judges-kept.txt
judges_notes=$(mktemp)
judges_never='^$.'
judges_xorriso_severity=': (WARNING|SORRY|MISHAP|FAILURE|FATAL|ABORT) : '

# judges_note <tool> <file of its output> <extended regular expression of a warning line>
judges_note() {
  local line
  grep -E -- "$3" "$2" | while IFS= read -r line; do
    grep -qxF -- "$1: $line" "$judges_kept" 2>/dev/null || printf '%s: %s\n' "$1" "$line" >> "$judges_notes"
  done
}

# judges_run <tool> <warning pattern for stdout and stderr> <warning pattern for stderr> args...
judges_run() {
  local tool=$1 both=$2 err=$3 out errs rc
  shift 3
  out=$(mktemp)
  errs=$(mktemp)
  command "$tool" "$@" > "$out" 2> "$errs"
  rc=$?
  judges_note "$tool" "$out" "$both"
  judges_note "$tool" "$errs" "$both"
  judges_note "$tool" "$errs" "$err"
  cat "$out"
  cat "$errs" >&2
  rm -f "$out" "$errs"
  return $rc
}

# Only a tool that is there is wrapped, so that a script's own check still finds a missing one.
judges_has() { PATH=$PATH:/usr/sbin:/sbin command -v "$1" >/dev/null 2>&1; }
if judges_has udfinfo; then udfinfo() { judges_run udfinfo '^(udfinfo: )?(Warning:|Error)' "$judges_never" "$@"; }; fi
if judges_has isoinfo; then isoinfo() { judges_run isoinfo "$judges_never" '.' "$@"; }; fi
if judges_has xorriso; then xorriso() { judges_run xorriso "$judges_xorriso_severity" "$judges_never" "$@"; }; fi
if judges_has osirrox; then osirrox() { judges_run osirrox "$judges_xorriso_severity" "$judges_never" "$@"; }; fi
vcd_info() { judges_run vcd-info '^\+\+ (WARN|ERROR)' "$judges_never" "$@"; }
if judges_has dumpet; then
  dumpet() {
    local rc
    judges_run dumpet "$judges_never" "$judges_never" "$@"
    rc=$?
    [ $rc = 0 ] || printf 'dumpet: exit %s on %s\n' "$rc" "$*" >> "$judges_notes"
    return $rc
  }
fi

# judges_end <status>: exits with the status, or with 1 when a judge warned.
judges_end() {
  if [ -s "$judges_notes" ]; then
    echo "FAIL: the judges warned:"
    sort -u "$judges_notes"
    rm -f "$judges_notes"
    exit 1
  fi
  rm -f "$judges_notes"
  exit "$1"
}
