#!/usr/bin/env bash
# Installs the build into a temporary prefix and validates the desktop entry, the icons and the AppStream
# metadata found there, the Flash-content emulator (or its absence in a build without Flash support), and that
# the program carries no path of the trees it was built from.
# Usage: check_install.sh BUILD_DIR APP_ID VERSION DONATION_ADDRESS FLASH(ON|OFF) SOURCE_DIR [SANITIZED(ON|OFF)]
set -euo pipefail
build_dir=$1 app_id=$2 version=$3 donation_address=$4 flash=$5 source_dir=$6 sanitized=${7:-OFF}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

desktop_entry=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

desktop-file-validate "$desktop_entry" || fail "desktop-file-validate rejects $desktop_entry"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $metainfo"

grep -qx "Icon=$app_id" "$desktop_entry" || fail "the desktop entry's Icon is not $app_id"
for size in 128 64 48 32 16; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ -f "$icon" ] || fail "missing $icon"
done
[ -x "$prefix/bin/series-player" ] || fail "missing bin/series-player"
for document in share/man/man1/series-player.1.gz share/doc/series-player/changelog.gz \
    share/doc/series-player/copyright; do
    [ -f "$prefix/$document" ] || fail "missing $document"
done
# The manual page reads without a complaint from the formatter, and says which version it is.
[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/series-player.1.gz" 2>&1 \
    >/dev/null)" ] || fail "the manual page has formatting warnings"
zcat "$prefix/share/man/man1/series-player.1.gz" | head -n1 | grep -qF "series-player $version" ||
    fail "the manual page is not for version $version"
if [ "$flash" = ON ]; then
    [ -f "$prefix/share/series-player/ruffle/ruffle.js" ] || fail "missing the Flash-content emulator"
    [ -z "$(find "$prefix/share/series-player/ruffle" -name '*.map')" ] || fail "the emulator's source maps are installed"
else
    [ ! -e "$prefix/share/series-player" ] || fail "a build without Flash support installs share/series-player"
fi
# The program finds its files relative to itself: no path of the build or source tree is compiled in. A sanitized
# build is not for installing, and its sanitizers' reports name the source files by their full paths.
strings -a "$prefix/bin/series-player" >"$prefix/strings"
[ "$sanitized" = ON ] && : >"$prefix/strings"
for tree in "$build_dir" "$source_dir"; do
    tree=$(cd "$tree" && pwd -P)
    if grep -qF "$tree" "$prefix/strings"; then
        fail "bin/series-player carries the path $tree"
    fi
done

# The metadata follows the build: its donation address, and a release entry for the project's version.
escaped_address=${donation_address//&/&amp;}
grep -qF "<url type=\"donation\">$escaped_address</url>" "$metainfo" || fail "the donation address is not $donation_address"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "no release entry for version $version"

exit "$failed"
