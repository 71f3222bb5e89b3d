#!/usr/bin/env bash
# Runs a command on an X display of its own managed by openbox, the window manager of many light desktops (it
# prevents focus stealing and reports frame extents), in a D-Bus session of its own, where the accessibility bus
# starts when the first program asks for it.
# Usage: with_openbox.sh [--size WxH] COMMAND [ARGUMENT...]; exits with the command's exit code.
set -euo pipefail
size=1280x1024
if [ "${1:-}" = --size ]; then
    size=$2
    shift 2
fi

work=$(mktemp -d)
xvfb_pid=''
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

printf '%s\0' "$@" >"$work/command"
cat >"$work/session" <<'SESSION'
#!/usr/bin/env bash
# Inside the D-Bus session: openbox first, then the command once openbox manages the screen.
mapfile -d '' command <"$1"
openbox >"$2" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
status=0
"${command[@]}" || status=$?
kill "$openbox_pid" 2>/dev/null
wait "$openbox_pid" 2>/dev/null
exit "$status"
SESSION
status=0
timeout --kill-after=10 600 env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u GDK_BACKEND DISPLAY=":$(head -n1 "$work/display")" \
    dbus-run-session -- bash "$work/session" "$work/command" "$work/openbox.log" || status=$?
exit "$status"
