#!/usr/bin/env bash
# Sets everything up, builds the program and starts it on the user's display under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Orvanthelix
exe=build/win32/Orvanthelix.exe
if [ ! -f "$exe" ]; then
  echo "run: $exe is not built yet" >&2
  exit 1
fi
: "${DISPLAY:?run: no DISPLAY to show the program on}"
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-orvanthelix}" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
exec wine "$exe" "$@"
