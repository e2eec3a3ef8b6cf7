#!/usr/bin/env bash
# Sets everything up and makes the packages a user installs, in dist/ (or ORV_DIST_DIR):
#   orvanthelix_VERSION_amd64.deb      the native program, for Debian and its derivatives
#   Orvanthelix-VERSION-win32.zip      the 32-bit Windows program
#   Orvanthelix-VERSION-win64.zip      the 64-bit Windows program
#   SHA256SUMS                         the checksums of the three, for sha256sum -c
# Each tree builds only what its package holds; CPack makes the package (packaging/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dist=${ORV_DIST_DIR:-$PWD/dist}
mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
# What an earlier run left goes, so that the checksums cover this run's packages alone.
rm -f "$dist"/orvanthelix_*_amd64.deb "$dist"/Orvanthelix-*-win32.zip "$dist"/Orvanthelix-*-win64.zip "$dist"/SHA256SUMS

package() {  # package PRESET TARGET...
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target "$@"
  cpack --config "build/$preset/CPackConfig.cmake" -B "build/$preset/packages" -D CPACK_OUTPUT_FILE_PREFIX="$dist"
}
package x11 orvanthelix orv_package_files
package win32 Orvanthelix
package win64 Orvanthelix

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo "package: made in $dist:"
ls -l "$dist"
