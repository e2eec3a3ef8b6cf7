# Sourced by the package tests (each sets test_name first): a folder of the test's own,
# removed at exit; fail, which counts what went wrong; and make_package, which runs CPack
# into that folder, never into dist/.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "$test_name: $*" >&2; failures=$((failures + 1)); }

# make_package CPACK_CONFIG FILE: makes the tree's package as $work/dist/FILE, or stops.
make_package() {
  cpack --config "$1" -B "$work/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$work/dist" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; echo "$test_name: cpack failed" >&2; exit 1; }
  [ -f "$work/dist/$2" ] || { echo "$test_name: no $2; cpack made: $(ls "$work/dist")" >&2; exit 1; }
}
