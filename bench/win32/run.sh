#!/usr/bin/env bash
# Builds the window-system benchmarks (preset win32-bench) and runs them on a private
# desktop under Wine: the program against the bare Win32 peer. Extra arguments go to the
# driver, e.g. --steps=500 --rounds=3. BUILD_DIR overrides the build folder; PEER=
# bare_peer_trackbar compares against the peer that also has the common-controls trackbar.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/win32-bench}
cmake --preset win32-bench -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target orv_window_bench
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
exec "$root/scripts/wine-desktop.sh" "$build/orv_window_bench.exe" \
  --ours="$build/Orvanthelix.exe" --bare="$build/${PEER:-bare_peer}.exe" "$@"
