#!/usr/bin/env bash
# Builds the Debian packages with CPack (the program's and, with Flash support, the emulator's), installs them on
# this machine, starts the installed program, sees its two
# windows, closes it with Esc and removes the packages again. Runs under the X display in DISPLAY, or under a
# private Xvfb when none is set.
# Usage: deb_install.sh BUILD_DIR APP_ID FLASH(ON|OFF)
set -euo pipefail
build_dir=$1 app_id=$2 flash=$3
package=series-player emulator_package=series-player-emulator
packages=("$package")
[ "$flash" = ON ] && packages+=("$emulator_package")
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program_windows.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: this test installs a Debian package on the machine and must run as root"
    exit 77
fi
for name in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true)
    if [ -n "$status" ] && [ "$status" != not-installed ]; then
        echo "SKIP: the $name package is already on this machine ($status); remove it first: apt-get purge $name"
        exit 77
    fi
done

work=$(mktemp -d)
chmod 755 "$work" # apt reads the package file as its unprivileged user
installed=0 program_pid='' xvfb_pid=''
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    if [ "$installed" -eq 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 "${packages[@]}" >/dev/null 2>&1
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/program.log" ] && { echo "--- program output:" >&2; cat "$work/program.log" >&2; }
    exit 1
}

# Build and inspect the package.
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
deb=$(find "$work" -maxdepth 1 -name "${package}_*.deb" -print -quit)
[ -n "$deb" ] || fail "cpack made no ${package}_*.deb"
debs=("$deb")
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/series-player "/usr/share/applications/$app_id.desktop" \
    "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/icons/hicolor/128x128/apps/$app_id.png" \
    "/usr/share/icons/hicolor/16x16/apps/$app_id.png" /usr/share/man/man1/series-player.1.gz \
    /usr/share/doc/series-player/copyright /usr/share/doc/series-player/changelog.gz; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
# The emulator's files are the same on every architecture: they are a package of their own, for all of them.
! grep -q '^/usr/share/series-player/' "$work/contents" || fail "the program's package holds the emulator's files"
if [ "$flash" = ON ]; then
    emulator_deb=$(find "$work" -maxdepth 1 -name "${emulator_package}_*_all.deb" -print -quit)
    [ -n "$emulator_deb" ] || fail "cpack made no ${emulator_package}_*_all.deb"
    debs+=("$emulator_deb")
    dpkg-deb -c "$emulator_deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/emulator-contents"
    for path in /usr/share/series-player/ruffle/ruffle.js "/usr/share/doc/$emulator_package/copyright"; do
        grep -qxF "$path" "$work/emulator-contents" || fail "the emulator's package lacks $path"
    done
fi
others=$(grep '^/usr/bin/.' "$work/contents" | grep -vxF /usr/bin/series-player || true)
[ -z "$others" ] || fail "the package installs other programs: $others"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends == *libwebkit2gtk* ]] || fail "the dependencies were not found (no libwebkit2gtk in Depends)"
# The web engine's sound and video go through GStreamer elements that it loads at run time.
if [ "$flash" = ON ]; then
    [[ $depends == *"$emulator_package (= $(dpkg-deb -f "$deb" Version))"* ]] ||
        fail "Depends lacks $emulator_package at the program's own version"
fi
for element_package in gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav; do
    [[ $depends == *"$element_package"* ]] ||
        fail "Depends lacks $element_package, without which no sound is heard or no H.264 picture seen"
done

# Install it, with whatever it depends on.
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "${debs[@]}" \
    >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt-get could not install the package"
}

if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
fi

# Start the installed program and wait for its two windows.
(cd / && exec /usr/bin/series-player) >"$work/program.log" 2>&1 &
program_pid=$!
if ! find_program_windows "$program_pid"; then
    running "$program_pid" || fail "the installed program ended before showing its windows"
fi
[ -n "$main_window" ] || fail "no main window captioned like '$main_caption'"
[ -n "$playlist_window" ] || fail "no playlist window captioned '播放列表'"

# Esc in the main window ends the program with exit code 0.
xdotool windowfocus --sync "$main_window" || fail "could not focus the main window"
end_with_esc "$program_pid" || fail "could not press Esc"
[ "$esc_exit_code" != running ] || fail "the program is still running a minute after Esc"
program_pid=''
[ "$esc_exit_code" -eq 0 ] || fail "the program did not end with exit code 0 after Esc (exit code $esc_exit_code)"

# Leave the machine as it was.
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 "${packages[@]}" \
    >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt-get could not remove the package"
}
installed=0
[ ! -e /usr/bin/series-player ] || fail "/usr/bin/series-player is still there after removing the package"
[ ! -e /usr/share/series-player ] || fail "/usr/share/series-player is still there after removing the packages"
echo "PASS: installed, started, saw both windows, closed and removed"
