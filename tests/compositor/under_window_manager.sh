#!/usr/bin/env bash
# Runs a command on a fresh X server of its own under a real window manager as soon as it has taken over the
# screen: the moment a program started with the desktop's session meets it. Stops both when the command ends.
# WINDOW_MANAGER is one of the desktops' own, each with its own configuration and not the user's:
#   openbox  decorates windows and reports their frame extents; focus-stealing prevention
#   icewm    gives a window of fixed size a thinner frame than a resizable one; keeps windows on the screen
#   xfwm4    Xfce's, compositing
#   kwin     KDE's (kwin_x11), compositing; needs a session bus (dbus-run-session)
# With --busy SECONDS, the window manager answers nothing for the command's first SECONDS, as one still busy with
# its own start does.
# Usage: under_window_manager.sh [--busy SECONDS] WINDOW_MANAGER WIDTHxHEIGHT COMMAND [ARGUMENT...]; exits with the
# command's exit code.
set -euo pipefail
busy=''
if [ "$1" = --busy ]; then
    busy=$2
    shift 2
fi
window_manager=$1
size=$2
shift 2
case "$window_manager" in
openbox | icewm | xfwm4 | kwin) ;;
*)
    echo "unknown window manager: $window_manager" >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
xvfb_pid='' window_manager_pid='' command_pid='' waker_pid=''
# Every step runs whatever the one before it did: a process that has already ended must not keep the X server
# from being stopped. A signal that ends the script ends the command too.
stop() {
    set +e
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
    fi
    if [ -n "$waker_pid" ]; then
        pkill -P "$waker_pid" 2>/dev/null # its sleep
        kill "$waker_pid" 2>/dev/null
        wait "$waker_pid" 2>/dev/null
    fi
    if [ -n "$window_manager_pid" ]; then
        kill -CONT "$window_manager_pid" 2>/dev/null
        kill "$window_manager_pid" 2>/dev/null
        wait "$window_manager_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/window-manager.log" ] && { echo "--- $window_manager output:" >&2; cat "$work/window-manager.log" >&2; }
    [ -s "$work/xvfb.log" ] && { echo "--- Xvfb output:" >&2; cat "$work/xvfb.log" >&2; }
    exit 1
}

# An X server of its own, taken only once it answers a real connection: with other X servers on the machine, the
# display Xvfb reports may be one that it could not keep, and another try gets another display.
start_xvfb() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -s "$work/display" ] || return 1
    DISPLAY=":$(head -n1 "$work/display")"
    for _ in $(seq 50); do
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        DISPLAY=$DISPLAY xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
for attempt in 1 2 3; do
    start_xvfb && break
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
    [ "$attempt" = 3 ] && fail "Xvfb did not start on a display of its own"
done
export DISPLAY
unset WAYLAND_DISPLAY GDK_BACKEND XAUTHORITY
# A runtime folder of the session's own, as a desktop session has: the accessibility bus puts its socket there, and
# two sessions that shared one would take each other's. Under a session bus (dbus-run-session), the services it
# starts get the folder and the display too, as a desktop's session start-up gives them.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR || fail "the session bus did not take the environment"
fi

# The window manager's own configuration, not the user's.
mkdir "$work/config"
case "$window_manager" in
openbox) command=(openbox --sm-disable) ;;
icewm) command=(icewm) ;;
xfwm4) command=(xfwm4 --sm-client-disable) ;;
kwin) command=(env QT_QPA_PLATFORM=xcb kwin_x11 --no-kactivities) ;;
esac
XDG_CONFIG_HOME="$work/config" ICEWM_PRIVCFG="$work/config/icewm" "${command[@]}" >"$work/window-manager.log" 2>&1 &
window_manager_pid=$!
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$window_manager_pid" 2>/dev/null || break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "$window_manager did not start"

if [ -n "$busy" ]; then
    # Not in the middle of its own start-up, which holds the X server now and then.
    sleep 1
    kill -STOP "$window_manager_pid"
    (
        sleep "$busy"
        kill -CONT "$window_manager_pid"
    ) &
    waker_pid=$!
fi
# In the background, so that a signal reaches the trap at once; its standard input stays the script's. It is told
# which window manager it runs under, and its process.
WINDOW_MANAGER=$window_manager WINDOW_MANAGER_PID=$window_manager_pid "$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=''
exit "$status"
