#!/usr/bin/env bash
# Runs a command as the only client of a headless mutter, Debian's own compositor, in a D-Bus session of its
# own, as a GNOME-on-Wayland desktop would: the command gets WAYLAND_DISPLAY, and DISPLAY and XAUTHORITY of the
# XWayland server that mutter starts, unless --no-x11 leaves the desktop without any X server.
# Usage: under_mutter.sh [--no-x11] COMMAND [ARGUMENT...]; exits with the command's exit code.
set -euo pipefail
x11_option=()
if [ "${1:-}" = --no-x11 ]; then
    x11_option=(--no-x11)
    shift
fi

work=$(mktemp -d)
compositor_pid=''
# A signal that ends the script ends the compositor's session, the command in it included, before the folder goes.
stop() {
    set +e
    if [ -n "$compositor_pid" ]; then
        kill "$compositor_pid" 2>/dev/null
        wait "$compositor_pid" 2>/dev/null
        # timeout leads a process group of its own: mutter and its session take a moment to end.
        for _ in $(seq 100); do
            pgrep -g "$compositor_pid" >/dev/null || break
            sleep 0.1
        done
        pkill -KILL -g "$compositor_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop EXIT
mkdir -m 700 "$work/runtime"
# mutter gives no child's exit code back: the child leaves it in a file.
printf '%s\0' "$@" >"$work/command"
cat >"$work/child" <<'CHILD'
#!/usr/bin/env bash
status_file=$1
exec >"$2" 2>&1
mapfile -d '' command <"$3"
[ -n "${NO_X_SERVER:-}" ] && unset DISPLAY XAUTHORITY
unset NO_X_SERVER
status=0
"${command[@]}" || status=$?
echo "$status" >"$status_file"
CHILD

# Nothing of the outer session reaches the compositor or the command; a command that hangs does not keep the
# compositor for ever. timeout passes a signal it gets on to everything it started.
timeout --kill-after=10 600 env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u GDK_BACKEND -u DBUS_SESSION_BUS_ADDRESS \
    XDG_RUNTIME_DIR="$work/runtime" NO_X_SERVER="${x11_option[*]}" \
    dbus-run-session -- mutter --headless --wayland "${x11_option[@]}" --virtual-monitor 1600x1000 \
    -- bash "$work/child" "$work/status" "$work/output" "$work/command" >"$work/mutter.log" 2>&1 <&0 &
compositor_pid=$!
wait "$compositor_pid" || true
[ -f "$work/output" ] && cat "$work/output"
if [ ! -s "$work/status" ]; then
    echo "FAIL: the command did not run under mutter" >&2
    cat "$work/mutter.log" >&2
    exit 1
fi
exit "$(cat "$work/status")"
