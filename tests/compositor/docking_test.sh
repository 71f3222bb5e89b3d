#!/usr/bin/env bash
# On an X server with a window manager (or XWayland under a Wayland compositor, with --xwayland): the program,
# started without GDK_BACKEND, shows its windows on the X server, the playlist docked at start and after two moves
# of the main window; start-up prints nothing; Esc ends it with 0. The docking rules are in the program's own
# pixels, GDK_SCALE device pixels each.
# Usage: docking_test.sh [--xwayland] PROGRAM
set -euo pipefail
xwayland=''
if [ "$1" = --xwayland ]; then
    xwayland=yes
    shift
fi
program=$1
scale=${GDK_SCALE:-1}
# The frame's extents are device pixels, which the toolkit rounds to the program's: an edge of a frame may stand
# up to scale - 1 device pixels off, a width or a gap up to twice that.
slack=$((2 * (scale - 1)))
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program_windows.sh"

work=$(mktemp -d)
program_pid=''
# Nothing in it can stop it half-way: the program may have ended already.
stop() {
    set +e
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/program.log" ] && { echo "--- program output:" >&2; cat "$work/program.log" >&2; }
    exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X server"
[ -z "$xwayland" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || fail "not on a Wayland desktop with XWayland"
root=$(xwininfo -root) || fail "cannot read the screen's size"
screen_width=$(awk '/^ *Width:/ {print $NF}' <<<"$root")
screen_height=$(awk '/^ *Height:/ {print $NF}' <<<"$root")

env | grep -q '^GDK_BACKEND=' && fail "GDK_BACKEND is set"
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
if ! find_program_windows "$program_pid"; then
    running "$program_pid" || fail "the program ended before showing its windows"
    fail "the program's windows are not on the X server"
fi

# At start: the main window centred on the screen, then 180 px to the left, the playlist beside it.
rects=$(docked) || fail "the playlist is not docked at start"
read -r ml mt mw mh _ <<<"$rects"
near "$mw" $((588 * scale)) && near "$mh" $((473 * scale)) ||
    fail "the main window is ${mw}x$mh, not 588x473 times $scale"
start_left=$((((screen_width / scale - 588) / 2 - 180) * scale))
start_top=$((((screen_height / scale - 473) / 2) * scale))
near "$ml" "$start_left" && near "$mt" "$start_top" ||
    fail "the main window starts at $ml,$mt, not $start_left,$start_top"
echo "at start: $rects"

# Two moves of the main window; the targets keep the playlist on the screen.
for target in "100 80" "520 300"; do
    read -r tx ty <<<"$target"
    tx=$((tx * scale)) ty=$((ty * scale))
    xdotool windowmove --sync "$main_window" "$tx" "$ty" || fail "could not move the main window"
    rects=$(docked) || fail "the playlist is not docked after moving the main window to $target"
    read -r ml mt _ <<<"$rects"
    echo "moved to $tx,$ty: $rects"
    # The window manager may place the frame rather than the client at the target: the title bar's height apart
    # at most.
    reach=$((50 * scale))
    [ $((ml - tx)) -le $reach ] && [ $((tx - ml)) -le $reach ] && [ $((mt - ty)) -le $reach ] &&
        [ $((ty - mt)) -le $reach ] || fail "the main window went to $ml,$mt instead of $tx,$ty"
done

xdotool windowactivate --sync "$main_window" || fail "could not activate the main window"
end_with_esc "$program_pid" || fail "could not press Esc"
[ "$esc_exit_code" != running ] || fail "the program is still running a minute after Esc"
program_pid=''
[ "$esc_exit_code" -eq 0 ] || fail "the program ended with $esc_exit_code after Esc"
[ ! -s "$work/program.log" ] || fail "the program printed on the console"
echo "PASS: docked at start and after two moves at scale $scale; nothing printed; Esc ended it with 0"
