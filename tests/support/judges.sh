# Sourced by every check script that judges an image or file the library wrote: udfinfo,
# isoinfo, xorriso, osirrox, dumpet, vcd_info (for vcd-info), vcd_xrip (for vcdxrip), cd_info
# (for cd-info), xmllint, cdrskin, bchunk, sox, soxi, lsdvd and judge_7zz (for 7zz: no shell
# function's name begins with a digit) become strict. Each runs the real tool, hands on its
# output and exit code unchanged, and notes every warning it gave, on stdout or stderr,
# unless judges-kept.txt beside this file keeps that exact text for that tool. A script ends
# with judges_end <its status>, which names the warnings and fails when there was one; the
# notes live in a file because the tools mostly run in command substitutions.
#   udfinfo   lines that begin "Warning:" or "Error", after the tool's name or not
#   isoinfo   anything on stderr
#   xorriso, osirrox   messages of severity WARNING or worse (SORRY, MISHAP, FAILURE, FATAL,
#             ABORT); the banner, drive, media and NOTE lines are none
#   vcd-info, vcdxrip   lines that begin "++ WARN" or "++ ERROR"
#   dumpet    a failure: call it only on images that must be bootable
#   cd-info   anything on stderr: its listing goes to stdout, libcdio's complaints to stderr
#   xmllint   anything on stderr. An XPath that selects no node makes it say "XPath set is
#             empty" there, which is an answer and not a judgement of the file: scripts ask
#             for string(), count() or name() instead, whose empty answer is a value
#   cdrskin   messages of severity WARNING or worse, as for xorriso
#   bchunk    anything on stderr; on stdout a track of a mode it does not know, "(?)", and a
#             track whose writing ends below 100 %, which a BIN that ends inside a sector gives
#   sox, soxi lines that begin "sox WARN", "sox FAIL" or "soxi FAIL" on stderr, where sox
#             also prints what stats and --i find
#   lsdvd     anything on stderr, where libdvdread complains too (its notice that it cannot
#             decrypt goes to stdout)
#   7zz       its verdicts on either stream: lines that begin "ERROR:", "WARNING:" or "Open
#             WARNING:", each line of an "ERRORS:" or "WARNINGS:" block, and a count of
#             archives it cannot open that is not 0
# A script sources this from its own folder's ../support or, one folder deeper, ../../support.
for judges_kept in "$(dirname "$0")/../support" "$(dirname "$0")/../../support"; do
  [ -f "$judges_kept/judges-kept.txt" ] && break
done
judges_kept=$(cd "$judges_kept" && pwd)/judges-kept.txt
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
vcd_xrip() { judges_run vcdxrip '^\+\+ (WARN|ERROR)' "$judges_never" "$@"; }
if judges_has dumpet; then
  dumpet() {
    local rc
    judges_run dumpet "$judges_never" "$judges_never" "$@"
    rc=$?
    [ $rc = 0 ] || printf 'dumpet: exit %s on %s\n' "$rc" "$*" >> "$judges_notes"
    return $rc
  }
fi

cd_info() { judges_run cd-info "$judges_never" '.' "$@"; }
if judges_has xmllint; then xmllint() { judges_run xmllint "$judges_never" '.' "$@"; }; fi
if judges_has cdrskin; then cdrskin() { judges_run cdrskin "$judges_xorriso_severity" "$judges_never" "$@"; }; fi
if judges_has bchunk; then bchunk() { judges_run bchunk '\(\?\)| [0-9]{1,2} %$' '.' "$@"; }; fi
if judges_has sox; then sox() { judges_run sox "$judges_never" '^sox (WARN|FAIL)' "$@"; }; fi
if judges_has soxi; then soxi() { judges_run soxi "$judges_never" '^soxi? (WARN|FAIL)' "$@"; }; fi
if judges_has lsdvd; then lsdvd() { judges_run lsdvd "$judges_never" '.' "$@"; }; fi
# 7zz prints a verdict's text on the lines below its "ERRORS:" or "WARNINGS:" heading; those
# lines are noted, so that judges-kept.txt can keep one verdict without the heading and the
# counts that would let any other through.
if judges_has 7zz; then
  judge_7zz() {
    local out errs rc
    out=$(mktemp)
    errs=$(mktemp)
    command 7zz "$@" > "$out" 2> "$errs"
    rc=$?
    awk '/^(Open )?(ERRORS|WARNINGS):$/ { block = 1; next }
         block && (/^$/ || / = /) { block = 0 }
         block || /^(Open )?(ERROR|WARNING): / || /^Can.t open as archive: [1-9]/' "$out" "$errs" > "$out.verdicts"
    judges_note 7zz "$out.verdicts" .
    cat "$out"
    cat "$errs" >&2
    rm -f "$out" "$errs" "$out.verdicts"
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
