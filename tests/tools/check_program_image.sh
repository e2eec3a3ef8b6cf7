#!/usr/bin/env bash
# The program as shipped: a 32-bit Windows GUI executable that imports only system DLLs.
set -u
exe=$1 objdump=$2
headers=$("$objdump" -p "$exe") || { echo "FAIL: cannot read $exe"; exit 1; }
fails=0
grep -q 'file format pei-i386' <<<"$headers" || { echo "FAIL: not a 32-bit PE image"; fails=1; }
grep -Eq 'Subsystem[[:space:]]+00000002' <<<"$headers" || { echo "FAIL: not a GUI subsystem executable"; fails=1; }
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|msvcrt|VERSION|ADVAPI32)\.dll$'
while read -r dll; do
  grep -Eiq "$allowed" <<<"$dll" || { echo "FAIL: imports $dll, not a system DLL"; fails=1; }
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ $fails -eq 0 ] && echo "program image: 32-bit GUI, imports $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '\n' ' ')"
exit $fails
