#!/usr/bin/env bash
# The program as shipped, read from its file without running it: a Windows GUI executable
# of the expected architecture that imports only system DLLs and carries its resources
# (icon, manifest naming the same architecture and declaring per-monitor awareness of
# screen density, version block, both form definitions), and with VERSION (x.y.z) a version
# block whose numbers and strings are that version with a fourth number 0.
#   check_program_image.sh EXE win32|win64 OBJDUMP WINDRES [VERSION]   (the binutils of that target)
set -u
exe=$1 arch=$2 objdump=$3 windres=$4 version=${5:-}
case $arch in
  win32) format=pei-i386 manifest_arch=x86 kind="32-bit (PE32, i386)" ;;
  win64) format=pei-x86-64 manifest_arch=amd64 kind="64-bit (PE32+, x86-64)" ;;
  *) echo "FAIL: unknown architecture '$arch' (win32 or win64)"; exit 2 ;;
esac
headers=$("$objdump" -p "$exe") || { echo "FAIL: cannot read $exe"; exit 1; }
resources=$("$windres" -i "$exe" -O rc 2>/dev/null) || { echo "FAIL: cannot read the resources of $exe"; exit 1; }
fails=0
fail() { echo "FAIL: $*"; fails=1; }

grep -q "file format $format\$" <<<"$headers" || fail "not a $kind image: $(grep -o 'file format .*' <<<"$headers")"
grep -Eq 'Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI subsystem executable"
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|msvcrt|VERSION|ADVAPI32)\.dll$'
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
while read -r dll; do
  grep -Eiq "$allowed" <<<"$dll" || fail "imports $dll, not a system DLL"
done <<<"$imports"

# windres writes each resource as "NAME TYPE" on a line of its own.
for resource in '"MAINICON" 14 /\* RT_GROUP_ICON \*/' '1 24 /\* RT_MANIFEST \*/' '1 VERSIONINFO' \
                '"TFORM1" RCDATA' '"TFORM2" RCDATA'; do
  grep -Eq "^$resource\$" <<<"$resources" || fail "no resource $(sed 's/\\//g' <<<"$resource")"
done
identity=$(grep -m1 -o 'processorArchitecture=""[^"]*""' <<<"$resources")
[ "$identity" = "processorArchitecture=\"\"$manifest_arch\"\"" ] ||
  fail "the manifest's assembly identity says ${identity:-no architecture}, expected $manifest_arch"

grep -q 'PerMonitorV2, PerMonitor</dpiAwareness>' <<<"$resources" ||
  fail "the manifest does not declare per-monitor v2 awareness of screen density"

if [ -n "$version" ]; then
  numbers="${version//./, }, 0"
  for field in FILEVERSION PRODUCTVERSION; do
    grep -Eq "^ *$field $numbers\$" <<<"$resources" ||
      fail "the version block's $field is '$(grep -Eo "$field .*" <<<"$resources")', expected $numbers"
  done
  for field in FileVersion ProductVersion; do
    grep -Fq "VALUE \"$field\", \"$version.0\"" <<<"$resources" ||
      fail "the version block's $field string is not \"$version.0\""
  done
fi

[ $fails -eq 0 ] && echo "program image: $kind GUI with its resources${version:+, version $version.0}, imports $(tr '\n' ' ' <<<"$imports")"
exit $fails
