#!/usr/bin/env bash
# Sets everything up, builds the program and starts it on the user's display:
#   scripts/run.sh             the native Linux program (X11)
#   scripts/run.sh --windows   the Windows program under Wine: the 32-bit one where this host
#                              can execute 32-bit code, the 64-bit one elsewhere (or wherever
#                              ORV_FORCE_WIN64=1 is set)
# Other arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
windows=0
if [ "${1:-}" = --windows ]; then windows=1; shift; fi
bash scripts/setup.sh
: "${DISPLAY:?run: no DISPLAY to show the program on}"

if [ $windows = 0 ]; then
  cmake --preset x11 >/dev/null
  cmake --build --preset x11 -j "$(nproc)" --target orvanthelix
  echo "run: starting the native program, build/x11/orvanthelix"
  exec build/x11/orvanthelix "$@"
fi

. scripts/host.sh
if orv_host_runs_i386; then arch=win32; else arch=win64; fi
cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" -j "$(nproc)" --target Orvanthelix
exe=build/$arch/Orvanthelix.exe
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
