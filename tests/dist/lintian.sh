#!/usr/bin/env bash
# Builds the Debian packages with CPack and checks them as a distribution would: lintian finds no error and no
# warning, and the program carries the distribution's hardening (lintian's hardening tags are only informative, so
# they are looked for here). With Flash support, the emulator's package holds its files, for every architecture,
# and its copyright file gives the emulator's licences.
# Usage: lintian.sh BUILD_DIR FLASH(ON|OFF) [OPTIMISED(ON|OFF)]
# A build without the optimiser has no fortified calls (the C library fortifies only optimised code).
set -euo pipefail
build_dir=$1 flash=$2 optimised=${3:-ON}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
mapfile -t debs < <(find "$work" -maxdepth 1 -name '*.deb' | sort)
expected=1
[ "$flash" = ON ] && expected=2
[ "${#debs[@]}" -eq "$expected" ] || fail "cpack made ${#debs[@]} packages, not $expected: ${debs[*]}"

status=0
lintian --fail-on error,warning --display-info "${debs[@]}" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings (exit code $status)"
missing=$(grep -o ' hardening-[a-z-]*' "$work/lintian.log" || true)
[ "$optimised" = ON ] || missing=$(grep -v hardening-no-fortify-functions <<<"$missing" || true)
[ -z "$missing" ] || fail "the program lacks hardening that the distribution builds with:$missing"

if [ "$flash" = ON ]; then
    emulator_deb=$(printf '%s\n' "${debs[@]}" | grep '/series-player-emulator_[^/]*_all\.deb$') ||
        fail "no series-player-emulator package for all architectures"
    dpkg-deb -x "$emulator_deb" "$work/emulator"
    copyright=$work/emulator/usr/share/doc/series-player-emulator/copyright
    grep -q '^Files: usr/share/series-player/ruffle/\*$' "$copyright" || fail "the copyright file covers no emulator files"
    grep -q '^License: MIT or Apache-2.0$' "$copyright" || fail "the copyright file gives no licence for the emulator"
    grep -q '^License: Apache-2.0$' "$copyright" || fail "the copyright file lacks the Apache licence"
fi
echo "PASS: lintian finds no error or warning in ${debs[*]##*/}"
