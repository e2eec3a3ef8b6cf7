#!/usr/bin/env bash
# Builds the window-system benchmarks and runs them on a private desktop under Wine: the
# program against the bare Win32 peer. The 32-bit builds (preset win32-bench) where this
# host can execute them, the 64-bit ones (win64-bench) elsewhere or with ORV_FORCE_WIN64=1.
# Extra arguments go to the driver, e.g. --steps=500 --rounds=3. BUILD_DIR overrides the
# build folder; PEER=bare_peer_trackbar compares against the peer that also has the
# common-controls trackbar.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/host.sh"
if orv_host_runs_i386; then arch=win32; else arch=win64; fi
build=${BUILD_DIR:-$root/build/$arch-bench}
cmake --preset $arch-bench -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target orv_window_bench
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
echo "bench: the $arch builds"
exec "$root/scripts/wine-desktop.sh" --arch=$arch "$build/orv_window_bench.exe" \
  --ours="$build/Orvanthelix.exe" --bare="$build/${PEER:-bare_peer}.exe" "$@"
