#!/usr/bin/env bash
# Sets everything up, builds the program and starts it on the user's display under Wine:
# the 32-bit program where this host can execute 32-bit code, the 64-bit one elsewhere
# (or wherever ORV_FORCE_WIN64=1 is set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/host.sh
: "${DISPLAY:?run: no DISPLAY to show the program on}"

if orv_host_runs_i386; then arch=win32; else arch=win64; fi
cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" -j "$(nproc)" --target Orvanthelix
exe=build/$arch/Orvanthelix.exe
if [ ! -f "$exe" ]; then
  echo "run: $exe is not built yet" >&2
  exit 1
fi
if [ "$arch" = win32 ]; then
  echo "run: starting the 32-bit program, $exe"
else
  echo "run: starting the 64-bit program, $exe (${ORV_I386_REASON})"
fi
WINEPREFIX=${WINEPREFIX:-$HOME/.wine-orvanthelix-$arch}
orv_use_wine "$arch" "$PWD/build/$arch"
export WINEDEBUG=${WINEDEBUG:--all}
[ -f "$WINEPREFIX/system.reg" ] || "$ORV_WINE" wineboot -i >/dev/null 2>&1
exec "$ORV_WINE" "$exe" "$@"
