#!/usr/bin/env bash
# Runs a command on a fresh X server of its own under openbox, a window manager that decorates windows and
# reports their frame extents, as soon as openbox has taken over the screen: the moment a program started with
# the desktop's session meets it. Stops both when the command ends.
# With --busy SECONDS, openbox answers nothing for the command's first SECONDS, as a window manager still busy
# with its own start does.
# Usage: under_openbox.sh [--busy SECONDS] WIDTHxHEIGHT COMMAND [ARGUMENT...]; exits with the command's exit code.
set -euo pipefail
busy=''
if [ "$1" = --busy ]; then
    busy=$2
    shift 2
fi
size=$1
shift

work=$(mktemp -d)
xvfb_pid='' openbox_pid=''
stop() {
    [ -n "$openbox_pid" ] && kill -CONT "$openbox_pid" 2>/dev/null
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/openbox.log" ] && { echo "--- openbox output:" >&2; cat "$work/openbox.log" >&2; }
    exit 1
}

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY GDK_BACKEND XAUTHORITY

# openbox's own configuration, not the user's.
XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"

if [ -n "$busy" ]; then
    # Not in the middle of its own start-up, which holds the X server now and then.
    sleep 1
    kill -STOP "$openbox_pid"
    (
        sleep "$busy"
        kill -CONT "$openbox_pid"
    ) &
fi
status=0
"$@" || status=$?
exit "$status"
