#!/bin/sh
# The layering check over folder trees of a few lines each: a tree that keeps every rule
# passes, and each tree that breaks one rule fails naming that rule, so that a check gone
# blind (a regular expression that matches nothing) cannot pass the real tree unnoticed.
# usage: check_layering_faults.sh <cmake> <CheckLayering.cmake> <scratch folder>
cmake=$1
check=$2
scratch=$3
order="base|low|mid1,mid2|high"
status=0

# case <name> <expected: pass or a piece of the message> <uses> <file:include>...
case_() {
  name=$1 expected=$2 uses=$3
  shift 3
  tree=$scratch/$name
  rm -rf "$tree"
  for folder in base low mid1 mid2 high plat; do mkdir -p "$tree/$folder"; done
  for pair in "$@"; do
    file=${pair%%:*}
    printf '#include "%s"\n' "${pair#*:}" >>"$tree/$file"
  done
  output=$("$cmake" -DSOURCE_DIR="$tree" "-DFOLDER_USES=$uses" "-DFOLDER_ORDER=$order" -P "$check" 2>&1)
  result=$?
  if [ "$expected" = pass ]; then
    if [ $result -eq 0 ]; then echo "ok   $name"; else echo "FAIL $name: should pass"; echo "$output"; status=1; fi
  elif [ $result -eq 0 ]; then
    echo "FAIL $name: passed, should fail with \"$expected\""; status=1
  elif ! printf '%s' "$output" | grep -qF "$expected"; then
    echo "FAIL $name: failed without \"$expected\""; echo "$output"; status=1
  else
    echo "ok   $name"
  fi
}

case_ downward pass "low=|mid1=low|mid2=|high=mid1,low" \
  low/a.h:base/b.h mid1/a.cpp:low/a.h high/a.cpp:mid1/a.h high/b.h:low/a.h high/c.cpp:high/c.h
case_ within-a-group pass "low=|mid1=mid2|mid2=mid1|high=" mid1/a.cpp:mid2/a.h mid2/a.cpp:mid1/a.h
case_ outside-the-stack-by-uses pass "low=plat|mid1=|mid2=|high=" low/a.cpp:plat/a.h
case_ upward-include "includes \"high/a.h\", above low/" "low=high|mid1=|mid2=|high=" low/a.cpp:high/a.h
case_ upward-include-in-a-header "low/x.h: includes \"mid2/y.h\"" "low=|mid1=|mid2=|high=" low/x.h:mid2/y.h
case_ include-not-in-uses "includes low/, which mid1/CMakeLists.txt does not USE" "low=|mid1=|mid2=|high=" mid1/a.cpp:low/a.h
case_ uses-what-it-does-not-include "USES low, which it does not include" "low=|mid1=low|mid2=|high=" mid1/a.cpp:mid1/a.h
case_ uses-a-folder-above "USES high, which lies above it" "low=high|mid1=|mid2=|high=" low/a.cpp:high/a.h
case_ folder-outside-the-order "not in the folder order" "low=|stray=" low/a.cpp:low/a.h
exit $status
