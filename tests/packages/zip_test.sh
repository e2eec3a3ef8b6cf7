#!/usr/bin/env bash
# A Windows program's archive as a user gets it: made by CPack from its Windows tree into
# a folder of its own, holding one folder of the archive's name with the program, its
# README.txt and NOTICES.txt and nothing else; the program, taken out of the archive, is a
# GUI executable of the archive's architecture whose version block carries the version.
#   zip_test.sh CPACK_CONFIG VERSION win32|win64 CHECK_PROGRAM_IMAGE OBJDUMP WINDRES
set -u
config=$1 version=$2 arch=$3 check_image=$4 objdump=$5 windres=$6
test_name=zip_test
. "$(dirname "$0")/common.sh"

name=Orvanthelix-$version-$arch
make_package "$config" "$name.zip"
archive=$work/dist/$name.zip

unzip -Z1 "$archive" | grep -v '/$' | sort >"$work/listing"
expected=$(printf '%s\n' "$name/NOTICES.txt" "$name/Orvanthelix.exe" "$name/README.txt")
[ "$(cat "$work/listing")" = "$expected" ] || fail "the archive holds other files than expected:
$(diff <(echo "$expected") "$work/listing")"
unzip -q "$archive" -d "$work/out" || { echo "zip_test: unzip failed" >&2; exit 1; }
folder=$work/out/$name

"$check_image" "$folder/Orvanthelix.exe" "$arch" "$objdump" "$windres" "$version" ||
  fail "the archive's program is not the $arch GUI program of version $version"

# Texts for Notepad: CRLF line ends; the README names the version and the Windows versions,
# the notices name zlib, which the program contains.
for text in README.txt NOTICES.txt; do
  if grep -q $'[^\r]$' "$folder/$text"; then fail "$text has lines without CRLF"; fi
done
grep -q "Orvanthelix $version for Windows" "$folder/README.txt" || fail "README.txt does not name version $version"
grep -q "Windows Vista or later" "$folder/README.txt" || fail "README.txt does not say which Windows versions"
for line in "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler" \
            "This notice may not be removed or altered from any source distribution."; do
  grep -qF "$line" "$folder/NOTICES.txt" || fail "NOTICES.txt lacks zlib's notice: '$line'"
done

[ $failures -eq 0 ] && echo "zip_test: $name.zip holds the $arch program of version $version with its texts"
exit $((failures > 0))
