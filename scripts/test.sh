#!/usr/bin/env bash
# Sets everything up and runs the whole test suite headless: the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz smoke runs, the native X11
# program's tests on private X desktops, the same program built with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer ended every way (x11-sanitize), then both
# Windows builds, then the packages (each
# tree checks its own; then scripts/package.sh makes all three). The 64-bit program's
# Windows tests run under 64-bit Wine on every host; the 32-bit program's wherever this
# host can execute 32-bit code, and elsewhere its image is checked without running it.
# ORV_FORCE_WIN64=1 takes the second path on any host.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/host.sh

jobs=$(nproc)
for preset in native x11 x11-sanitize win32 win64 fuzz; do
  cmake --preset $preset >/dev/null
  cmake --build --preset $preset -j "$jobs"
done

status=0
ctest --preset native -j "$jobs" || status=1
ctest --preset fuzz -j "$jobs" || status=1
# Every X11 entry makes its own desktop and they run side by side; what they share (the
# Wayland sessions' display numbers and compositors) is locked in their declarations
# (tests/x11). The Windows entries share their tree's Wine prefix and run one at a time
# (tests/e2e).
ctest --preset x11 -j "$jobs" || status=1
ctest --preset x11-sanitize -j "$jobs" || status=1
ctest --preset win64 || status=1
if orv_host_runs_i386; then
  ctest --preset win32 || status=1
else
  echo "test: the 32-bit program's Windows tests were not run: $ORV_I386_REASON; its image is checked instead"
  ctest --preset win32 -R '^(win32_program_image|package_zip_win32)$' || status=1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/x11/CMakeCache.txt)
bash tests/packages/dist_test.sh scripts/package.sh "$version" || status=1
exit $status
