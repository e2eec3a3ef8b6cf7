#!/usr/bin/env bash
# Sets everything up and runs the whole test suite headless: the native unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Win32 build and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# The fuzz tree (clang, libFuzzer): each parser fuzzed from its seeds for a bounded time.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

status=0
ctest --preset native -j "$jobs" || status=1
ctest --preset fuzz -j "$jobs" || status=1
if [ -n "$(ctest --preset win32 -N | sed -n 's/^Total Tests: //p' | grep -v '^0$')" ]; then
  ctest --preset win32 || status=1
fi
exit $status
