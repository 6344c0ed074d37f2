#!/bin/sh
# Judges the system-information reports that core_tests wrote into the folder $1, with xmllint:
# the frame, each section, the drive sections and the settings, against the facts the Wine
# side wrote beside them and, for the processor, against /proc/cpuinfo.
# Exit 77 (skipped) when xmllint is not installed.
dir="$1"
if ! command -v xmllint >/dev/null 2>&1; then
  echo "xmllint not found: install libxml2-utils to run this check"
  exit 77
fi
. "$(dirname "$0")/../support/judges.sh"
fail=0
for f in sections-0 processor os memory monitors wmi drives settings-unset settings settings-malformed settings-cdata-end; do
  [ -f "$dir/$f.xml" ] || { echo "missing $dir/$f.xml"; exit 1; }
  xmllint --noout "$dir/$f.xml" || { echo "$f.xml is not well-formed"; fail=1; }
done
[ $fail = 0 ] || exit 1
fact() { cat "$dir/$1"; }
# expect <file> <xpath> <value>
expect() {
  got=$(xmllint --xpath "$2" "$dir/$1.xml")
  if [ "$got" != "$3" ]; then echo "$1: $2: got '$got', expected '$3'"; fail=1; fi
}
# matches <file> <xpath> <extended regex>
matches() {
  got=$(xmllint --xpath "$2" "$dir/$1.xml")
  echo "$got" | grep -Eq "$3" || { echo "$1: $2: '$got' does not match $3"; fail=1; }
}
trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'; }
r='/system-info'
el() { echo "*[name()=\"$1\"]"; }

# The frame: three namespaces, the build information always and first, no declaration.
expect sections-0 "count($r/*)" "1"
expect sections-0 "name($r/*[1])" "orbx:build-info"
expect sections-0 "concat($r/*[1]/@branch, ' ', $r/*[1]/@build)" "1 1705"
expect sections-0 "namespace-uri($r/*[1])" "http://vortanix.com/report/orbx/1.0"
for uri in http://vortanix.com/report/orbx/1.0 http://vortanix.com/report/win32/1.0 http://vortanix.com/report/orbx/driver/1.0; do
  expect sections-0 "count($r/namespace::*[. = '$uri'])" "1"
done
head -c 12 "$dir/sections-0.xml" | grep -q '^<system-info' || { echo "the document does not begin with its root"; fail=1; }
grep -q "$(printf '^\t<orbx:build-info')" "$dir/sections-0.xml" || { echo "the children are not indented by a tab"; fail=1; }

# The processor by meaning, as slot 38 gives it and as Linux reads it.
expect processor "count($r/*)" "2"
expect processor "string($r/processor/@name)" "$(fact slot38-name.txt)"
expect processor "string($r/processor/@vendor)" "$(fact slot38-vendor.txt)"
expect processor "string($r/processor/@frequency)" "0"
if [ -r /proc/cpuinfo ] && grep -q '^model name' /proc/cpuinfo; then
  cpu_name=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | trim)
  cpu_vendor=$(grep -m1 '^vendor_id' /proc/cpuinfo | cut -d: -f2- | trim)
  name=$(xmllint --xpath "string($r/processor/@name)" "$dir/processor.xml" | trim)
  [ "$name" = "$cpu_name" ] || { echo "processor name '$name', /proc/cpuinfo '$cpu_name'"; fail=1; }
  expect processor "string($r/processor/@vendor)" "$cpu_vendor"
else
  echo "no model name in /proc/cpuinfo: the processor texts are not compared with it"
fi
matches processor "string($r/processor/@family)" '^[0-9]+$'

# Windows: the name first, then the version, WOW64 and the language of LANG=en_US.UTF-8.
expect os "concat(name($r/os/*[1]), ' ', name($r/os/*[2]), ' ', name($r/os/*[3]), ' ', name($r/os/*[4]))" \
  "name win32:osversion win64info language"
build=$(xmllint --xpath "string($r/os/$(el win32:osversion)/@build)" "$dir/os.xml")
matches os "string($r/os/name)" "^Microsoft Windows .* \\(build $build\\)"
matches os "string($r/os/win64info/@iswow64)" '^[01]$'
# The prefix's own version, unless it was changed: the 6.1 workstation.
if [ "$(xmllint --xpath "concat($r/os/*[2]/@major, '.', $r/os/*[2]/@minor)" "$dir/os.xml")" = "6.1" ]; then
  matches os "string($r/os/name)" "^Microsoft Windows 7 .* \\(build 7601\\)"
fi
expect os "string($r/os/language/@iso-code)" "en-us"

# Memory in GB, "%g" with a point.
expect memory "count($r/memory/@*)" "5"
for a in physicaltotalgb physicalavailgb virtualtotalgb virtualavailgb extvirtualgb; do
  matches memory "string($r/memory/@$a)" '^[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?$'
done
expect memory "number($r/memory/@physicaltotalgb) > 0" "true"
expect memory "number($r/memory/@virtualtotalgb) > 1.9 and number($r/memory/@virtualtotalgb) < 4.01" "true"

# One monitor per monitor of the system.
expect monitors "count($r/monitors/monitor)" "$(fact monitor-count.txt)"
expect monitors "count($r/monitors/monitor[@x and @y and @width and @height and @bpp])" "$(fact monitor-count.txt)"

# The module's CD-ROM objects: one per drive, the second with Windows error 5.
expect wmi "count($r/wmi-drives/drive)" "3"
expect wmi "string($r/wmi-drives/drive[1]/@InitDeviceError)" "no Error"
expect wmi "string($r/wmi-drives/drive[2]/@InitDeviceErrorCode)" "5"
expect wmi "string($r/wmi-drives/drive[2]/@InitDeviceError)" "$(fact error-5.txt)"
expect wmi "string($r/wmi-drives/drive[1]/@caption)" "EMUDRV DVD WRITER"
expect wmi "string($r/wmi-drives/drive[1]/@drive-letter)" "E:"
children=""
for n in 1 2 3 4 5 6 7 8 9 10 11 12 13; do
  children="$children $(xmllint --xpath "name($r/wmi-drives/drive[1]/*[$n])" "$dir/wmi.xml")"
done
[ "$children" = " available manufacturer name description lasterror configmanager pnp-id scsibus scsilogicalunit-lun scsiport scsitarget powermanagement capabilities" ] ||
  { echo "wmi drive children:$children"; fail=1; }
expect wmi "count($r/wmi-drives/drive[1]/*)" "13"
expect wmi "string($r/wmi-drives/drive[1]/available/@value)" "3"
expect wmi "count($r/wmi-drives/drive[1]/capabilities/attribute)" "2"
expect wmi "string($r/wmi-drives/drive[1]/capabilities/attribute[2]/@value)" "7"

# The drive letters of Windows: never A: or B:, C: fixed with its sizes and file system.
d="$r/$(el win32:drives)/$(el win32:drive)"
expect drives "count($d[@path='A:\\' or @path='B:\\'])" "0"
expect drives "string($d[@path='C:\\']/@type)" "FIXED"
expect drives "count($d[@path='C:\\']/@freeGB)" "1"
expect drives "count($d[@path='C:\\']/@totalGB)" "1"
expect drives "count($d[@path='C:\\']/@filesystem)" "1"

# The settings section: modules, settings, OS settings, the module's log, the drives, the
# copy of the enumeration, in this order and last.
s="$r/$(el orbx:settings)"
expect settings-unset "string($s/$(el orbx:exactreadbuffersize)/@value)" "-1"
expect settings "string($s/$(el orbx:exactreadbuffersize)/@value)" "7"
expect settings "string($s/$(el orbx:dvdmaxbuffersize)/@value)" "-1"
order=""
for n in 1 2 3 4 5 6 7; do order="$order $(xmllint --xpath "name($r/*[$n])" "$dir/settings.xml")"; done
[ "$order" = " orbx:build-info win32:dlls orbx:settings orbx:ossettings vorsptielement orbx:devices orbx:device-enumeration" ] ||
  { echo "settings order:$order"; fail=1; }
expect settings "name($r/*[last()])" "orbx:device-enumeration"
dllref="string($r/$(el win32:dlls)/$(el win32:dll)/@ref)"
matches settings "$dllref" '^file:///.*/vor_spti\.dll$'
o="$r/$(el orbx:ossettings)"
expect settings "string($o/$(el orbx:admin)/@value)" "$(fact admin.txt)"
expect settings "concat(name($o/*[1]), ' ', name($o/*[2]), ' ', name($o/*[3]))" "win32:regkey orbx:admin win32:regkey"
expect settings "string($o/*[1]/@path)" 'SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon'
prefix=$(fact value-prefix.txt)
v="$o/*[3]/*[name()='win32:regvalue']"
expect settings "string($o/*[3]/@hkey)" "HKEY_LOCAL_MACHINE"
expect settings "string($v[@name='${prefix}_sz']/@type)" "REG_SZ"
expect settings "string($v[@name='${prefix}_sz']/*[name()='win32:regstring']/@value)" "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"
expect settings "string($v[@name='${prefix}_dword']/*[name()='win32:regdword']/@value)" "-12"
expect settings "concat($v[@name='${prefix}_binary']/@type, ' ', count($v[@name='${prefix}_binary']/*))" "3 0"
# The module's log: its XML form parsed inside "vorspti"; malformed, the text as CDATA.
expect settings "name($r/vorsptielement/*[1])" "vorspti"
expect settings "count($r/vorsptielement/vorspti/scenario[@adapters='1'])" "1"
expect settings-malformed "count($r/vorsptielement)" "0"
# The wrapped text, its line breaks shown as '|'.
# The printer sets the CDATA section on a line of its own.
got=$(xmllint --xpath "string($r/invalid-element)" "$dir/settings-malformed.xml" | tr '\n\t' '| ' | sed 's/^[| ]*//; s/[| ]*$//')
[ "$got" = "<vorspti>|<open><close>|</vorspti>" ] || { echo "invalid-element: got '$got'"; fail=1; }
grep -q '<!\[CDATA\[<vorspti>' "$dir/settings-malformed.xml" || { echo "the malformed log is not CDATA"; fail=1; }
# A log holding "]]>" cannot be CDATA: it is kept as escaped text, read back the same.
got=$(xmllint --xpath "string($r/invalid-element)" "$dir/settings-cdata-end.xml" | tr '\n\t' '| ' | sed 's/|$//')
[ "$got" = "<vorspti>|<open>]]><close>|</vorspti>" ] || { echo "invalid-element with ]]>: got '$got'"; fail=1; }

# The drives: a writer, a device of another type, a CD reader, in list order.
dev="$r/$(el orbx:devices)/$(el orbx:device)"
cap="$(el orbx:capabilities)/$(el orbxdriver:p)"
expect settings "count($dev)" "3"
expect settings "string($dev[1]/$(el orbx:identification)/@product-name)" "DVD WRITER      "
expect settings "string($dev[2]/$(el orbx:identification)/@type)" "0"
expect settings "concat(count($dev[2]/*), ' ', name($dev[2]/*[1]), ' ', name($dev[2]/*[2]))" \
  "2 orbx:connection orbx:identification"
expect settings "string($dev[3]/$(el orbx:connection)/@target)" "2"
expect settings "string($dev[3]/$(el orbx:identification)/@id)" "EMUDRV  CD READER       "
# The reader: CD-ROM read with its extras, nothing written.
expect settings "string($dev[3]/$cap[@dt='CD-ROM' and @id='Caps_Read']/@value)" "1"
for id in Caps_ReadMaxSpeed Caps_ReadAudio Caps_ReadAudioCorrect Caps_ReadSubChannel Caps_ReadCDText Caps_JitterCorrectionOverlap; do
  expect settings "count($dev[3]/$cap[@dt='CD-ROM' and @id='$id'])" "1"
done
# The read-only tables answer the write query with an empty record: every writeable type
# says it is not written.
expect settings "count($dev[3]/$cap[@id='Caps_Write'])" "14"
expect settings "count($dev[3]/$cap[@id='Caps_Write' and @value='0'])" "14"
expect settings "string($dev[3]/$cap[@dt='CD-ROM' and @id='Caps_ReadMaxSpeed']/@value)" "7040"
expect settings "count($dev[3]/$cap[@dt='DVD-ROM' and @id='Caps_ReadAudio'])" "0"
expect settings "count($dev[3]/$cap[@dt='DVD-ROM' and @id='Caps_Read'])" "1"
# The writer: CD-R written.
expect settings "string($dev[1]/$cap[@dt='CD-R' and @id='Caps_Write']/@value)" "1"
expect settings "count($dev[1]/$cap[@dt='CD-R' and @id='Caps_WriteDAORAWMS'])" "1"
expect settings "count($dev[1]/$cap[@dt='DVD-R' and @id='Caps_WriteDAORAWMS'])" "0"
matches settings "string($dev[1]/$cap[@dt='CD-R' and @id='Caps_WriteMaxSpeed']/@value)" '^[0-9]+$'
# Each driver element with its own drive's name and mapping.
drv="$(el orbx:driver)"
expect settings "count($dev[1]/$drv/$(el orbxdriver:mapping))" "1"
expect settings "count($dev[3]/$drv/$(el orbxdriver:mapping))" "1"
matches settings "string($dev[3]/$drv/@default-driver-name)" '.'
judges_end $fail
