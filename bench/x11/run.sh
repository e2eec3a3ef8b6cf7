#!/usr/bin/env bash
# Builds the X11 window-system benchmarks (preset x11) and runs them on a private desktop:
# the program given as --ours against the bare Xlib peer. Extra arguments go to the
# runner, e.g. --rounds=3 --steps=500. BUILD_DIR overrides the build folder.
#   bench/x11/run.sh --ours=PATH [--rounds=R] [--steps=K]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/x11}
cmake --preset x11 -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target orv_x11_bench -j 2 >/dev/null
exec "$root/scripts/desktop.sh" "$build/orv_x11_bench" --peer="$build/bare_peer" "$@"
