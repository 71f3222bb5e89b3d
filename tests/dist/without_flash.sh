#!/usr/bin/env bash
# A build without Flash support: configured with SERIES_PLAYER_FLASH=OFF it never runs npm, installs and packages
# without the emulator, and passes the same install checks.
# Usage: without_flash.sh SOURCE_DIR APP_ID VERSION
set -euo pipefail
source_dir=$1 app_id=$2 version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# An npm that notes being run: this build must not need one.
mkdir "$work/bin"
printf '#!/bin/sh\ntouch "%s/npm-ran"\nexit 1\n' "$work" >"$work/bin/npm"
chmod +x "$work/bin/npm"

# A release build but for the optimiser and the debug information, which change nothing checked here and take most
# of the compiler's time.
build_dir=$work/build
PATH="$work/bin:$PATH" cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DSERIES_PLAYER_FLASH=OFF -DSERIES_PLAYER_BUILD_TESTS=OFF \
    -DSERIES_PLAYER_BUILD_BENCHMARKS=OFF \
    >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log" >&2
    fail "configuring with SERIES_PLAYER_FLASH=OFF failed"
}
[ ! -e "$work/npm-ran" ] || fail "configuring without Flash support ran npm"
cmake --build "$build_dir" --target series-player series_package_documents >"$work/build.log" 2>&1 || {
    tail -n 50 "$work/build.log" >&2
    fail "building without Flash support failed"
}

bash "$(dirname "${BASH_SOURCE[0]}")/check_install.sh" "$build_dir" "$app_id" "$version" \
    "$(sed -n 's/^SERIES_PLAYER_DONATION_ADDRESS:STRING=//p' "$build_dir/CMakeCache.txt")" OFF "$source_dir" ||
    fail "the install checks failed"

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
deb=$(find "$work/package" -maxdepth 1 -name 'series-player_*.deb' -print -quit)
[ -n "$deb" ] || fail "cpack made no package"
dpkg-deb -c "$deb" >"$work/contents"
grep -q '/usr/bin/series-player$' "$work/contents" || fail "the package lacks the program"
! grep -q '/usr/share/series-player/' "$work/contents" || fail "the package holds the Flash-content emulator"
dpkg-deb -f "$deb" Description >"$work/description"
! grep -q emulator "$work/description" || fail "the package's description promises the Flash-content emulator"
[ -z "$(find "$work/package" -maxdepth 1 -name 'series-player-emulator_*.deb')" ] ||
    fail "a build without Flash support makes the emulator's package"
! dpkg-deb -f "$deb" Depends | grep -q series-player-emulator || fail "the package depends on the emulator's package"
bash "$(dirname "${BASH_SOURCE[0]}")/lintian.sh" "$build_dir" OFF OFF || fail "the package without Flash support fails lintian"
echo "PASS: configured without npm, built, installed and packaged without Flash support"
