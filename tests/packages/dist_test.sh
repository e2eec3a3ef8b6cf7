#!/usr/bin/env bash
# The README's package command, scripts/package.sh, run into a folder of the test's own
# (ORV_DIST_DIR): it must write the Debian package, both archives and SHA256SUMS, nothing
# else, with checksums that sha256sum -c accepts. What each package holds is checked by
# deb_test.sh and zip_test.sh in the trees that make them.
#   dist_test.sh PATH/TO/package.sh VERSION
set -u
package=$1 version=$2
test_name=dist_test
. "$(dirname "$0")/common.sh"
dist=$work/dist
mkdir "$dist"

echo stale >"$dist/SHA256SUMS"
ORV_DIST_DIR=$dist "$package" >"$work/log" 2>&1 || { cat "$work/log" >&2; echo "dist_test: package.sh failed" >&2; exit 1; }
expected=$(printf '%s\n' "Orvanthelix-$version-win32.zip" "Orvanthelix-$version-win64.zip" SHA256SUMS \
  "orvanthelix_${version}_amd64.deb" | LC_ALL=C sort)
made=$(ls "$dist" | LC_ALL=C sort)
[ "$made" = "$expected" ] || fail "package.sh made other files than expected:
$(diff <(echo "$expected") <(echo "$made"))"
checked=$(cd "$dist" && sha256sum -c SHA256SUMS 2>&1) || fail "sha256sum -c failed: $checked"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | LC_ALL=C sort)
[ "$listed" = "$(grep -vx SHA256SUMS <<<"$expected")" ] || fail "SHA256SUMS does not cover every package: $listed"

[ $failures -eq 0 ] && echo "dist_test: package.sh made the three packages and their checksums"
exit $((failures > 0))
