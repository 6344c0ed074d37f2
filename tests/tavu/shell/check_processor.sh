#!/bin/sh
# Compares the vendor and brand that the library read with CPUID under Wine with what Linux
# reports in /proc/cpuinfo. Exit 77 (skipped) where there is no /proc/cpuinfo.
out=$1
if [ ! -r /proc/cpuinfo ]; then
  echo "no /proc/cpuinfo: skipped"
  exit 77
fi
[ -f "$out" ] || { echo "missing $out"; exit 1; }
field() { grep -m1 "^$1[[:space:]]*:" /proc/cpuinfo | sed 's/^[^:]*:[[:space:]]*//; s/[[:space:]]*$//'; }
want_vendor=$(field vendor_id)
want_brand=$(field "model name")
got_vendor=$(sed -n 1p "$out")
got_brand=$(sed -n 2p "$out")
status=0
[ "$got_vendor" = "$want_vendor" ] || { echo "vendor: '$got_vendor' != '$want_vendor'"; status=1; }
[ "$got_brand" = "$want_brand" ] || { echo "brand: '$got_brand' != '$want_brand'"; status=1; }
[ $status = 0 ] && echo "vendor '$got_vendor', brand '$got_brand': as Linux reports"
exit $status
