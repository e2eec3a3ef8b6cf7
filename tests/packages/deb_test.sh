#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the x11 tree into a folder of
# its own, read with dpkg-deb (its fields, a Depends computed from the binary's libraries
# with the package of the fonts it asks for, its files), checked by lintian (no error) and
# by the desktop file and AppStream validators, and its own binary, unpacked into a
# temporary root (nothing is installed), answering --version and started on a private
# desktop, where both windows must show.
#   deb_test.sh CPACK_CONFIG VERSION DESKTOP_SH PROGRAM_TESTS
set -u
config=$1 version=$2 desktop=$3 program_tests=$4
test_name=deb_test
. "$(dirname "$0")/common.sh"

make_package "$config" "orvanthelix_${version}_amd64.deb"
deb=$work/dist/orvanthelix_${version}_amd64.deb

# The control fields; Depends must name the libraries the binary links, as dpkg-shlibdeps finds them.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvanthelix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for library in libc6 libx11-6 libfreetype6 libfontconfig1; do
  [[ ", $depends," =~ ,\ $library[\ ,] ]] || fail "Depends does not name $library: '$depends'"
done
# and the package of the font files fontconfig picks here for what the program asks for
# ("Tahoma", regular and bold), as a relation or one of its alternatives.
named=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')
for font in Tahoma Tahoma:bold; do
  file=$(env -u FONTCONFIG_FILE fc-match -f '%{file}' "$font:scalable=true")
  owner=$(dpkg -S "$file" 2>/dev/null | cut -d: -f1)
  if [ -z "$owner" ]; then fail "no Debian package holds '$file', which fontconfig picks for $font"; continue; fi
  grep -qxF "$owner" <<<"$named" || fail "Depends does not name $owner, which holds $file for $font: '$depends'"
done

# Exactly these files, each where the desktop looks for it.
app_id=org.orvanthelix.Orvanthelix
expected=$(printf '%s\n' ./usr/bin/orvanthelix ./usr/share/applications/$app_id.desktop \
  ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/man/man1/orvanthelix.1.gz \
  ./usr/share/doc/orvanthelix/copyright ./usr/share/doc/orvanthelix/changelog.gz \
  ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/orvanthelix.png | sort)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "the package's files differ from those expected:
$(diff <(echo "$expected") <(echo "$files"))"

# lintian: no error (its warnings and notes are printed for the record).
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
grep -v '^running with root privileges' "$work/lintian" >&2
if grep -q '^E: ' "$work/lintian"; then fail "lintian reports errors"; fi

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "deb_test: dpkg-deb -x failed" >&2; exit 1; }
if readelf -S "$root/usr/bin/orvanthelix" | grep -q '\.symtab'; then fail "the binary is not stripped"; fi

# The desktop file and the AppStream metadata as installed: valid, and naming each other.
desktop_file=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
validation=$(desktop-file-validate "$desktop_file" 2>&1) || fail "desktop-file-validate failed: $validation"
if grep -Eq 'error:|warning:' <<<"$validation"; then fail "desktop-file-validate: $validation"; fi
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate failed: $(cat "$work/appstream")"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
gzip -t "$root/usr/share/man/man1/orvanthelix.1.gz" "$root/usr/share/doc/orvanthelix/changelog.gz" ||
  fail "the manual page or the changelog is not a good gzip file"

# The package's own binary: its version, and both windows on a private desktop.
shown=$("$root/usr/bin/orvanthelix" --version) || fail "the unpacked program's --version failed"
[ "$shown" = "orvanthelix $version" ] || fail "--version printed '$shown', expected 'orvanthelix $version'"
ORV_SCREEN=1920x1080 ORV_TASKBAR=bottom:40 ORV_COMPOSITOR=0 "$desktop" "$program_tests" --program="$root/usr/bin/orvanthelix" \
  --gtest_filter='Desktops/ProgramStartup.*/1920x1080_bottom40:ProgramTest.TellsTheWindowManagerWhatEachWindowIs' ||
  fail "the unpacked program did not show its windows as it should"

[ $failures -eq 0 ] && echo "deb_test: $(basename "$deb") holds what it should; Depends: $depends"
exit $((failures > 0))
