#!/usr/bin/env bash
# A build on a machine without the registry: configured with SERIES_PLAYER_FLASH_EMULATOR_TARBALL naming the
# emulator's package (the one this build tree checked and kept), it takes the emulator from there and never runs
# npm; a package that does not match the pinned integrity stops the configuring.
# Usage: emulator_tarball.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
package=$build_dir/flash-emulator-package.tgz
[ -f "$package" ] || fail "the build tree kept no checked emulator package ($package)"
# An npm that notes being run: these builds must not need one.
mkdir "$work/bin"
printf '#!/bin/sh\ntouch "%s/npm-ran"\nexit 1\n' "$work" >"$work/bin/npm"
chmod +x "$work/bin/npm"
configure() { # configure TREE TARBALL
    PATH="$work/bin:$PATH" cmake -S "$source_dir" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSERIES_PLAYER_BUILD_TESTS=OFF -DSERIES_PLAYER_BUILD_BENCHMARKS=OFF \
        -DSERIES_PLAYER_FLASH_EMULATOR_TARBALL="$2" >"$1.log" 2>&1
}
said() { # said LOG TEXT: CMake wraps its messages, anywhere
    tr -s ' \n' '  ' <"$1" | grep -qF "$2"
}

configure "$work/offline" "$package" || {
    cat "$work/offline.log" >&2
    fail "configuring with the emulator's package on disk failed"
}
[ ! -e "$work/npm-ran" ] || fail "configuring with the emulator's package on disk ran npm"
[ -f "$work/offline/share/series-player/ruffle/ruffle.js" ] || fail "the emulator was not unpacked into the build tree"
grep -q '^License: MIT or Apache-2.0$' "$work/offline/dist/copyright" ||
    fail "the copyright file gives no licence for the emulator"

# One byte more, and the package is not the one pinned.
cp "$package" "$work/tampered.tgz"
printf 'x' >>"$work/tampered.tgz"
if configure "$work/tampered" "$work/tampered.tgz"; then
    fail "configuring with an emulator package that does not match the pinned integrity succeeded"
fi
said "$work/tampered.log" "does not match the integrity" || {
    cat "$work/tampered.log" >&2
    fail "configuring with a tampered emulator package failed without saying why"
}
[ ! -e "$work/tampered/share/series-player/ruffle/ruffle.js" ] || fail "the tampered package was unpacked"
configure "$work/missing" "$work/no-such.tgz" && fail "configuring with a tarball that is not there succeeded"
said "$work/missing.log" "names no file" || fail "configuring with a missing tarball failed without saying why"
[ ! -e "$work/npm-ran" ] || fail "configuring with a bad emulator package ran npm"
echo "PASS: configured from the emulator's package on disk, without npm; a tampered or missing package refused"
