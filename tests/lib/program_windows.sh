# Shared by the test scripts that run the real program and look at its windows through the X server.
# shellcheck shell=bash

main_caption='^翎岫优酷网电视剧播放器 '
playlist_caption='^播放列表$'

# Running, and not yet a zombie waiting to be reaped.
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# Waits up to a minute for the two windows of the program with process id $1 and sets main_window and
# playlist_window; fails when the program ends first or the windows do not come.
find_program_windows() {
    main_window='' playlist_window=''
    for _ in $(seq 600); do
        running "$1" || return 1
        main_window=$(xdotool search --all --pid "$1" --name "$main_caption" 2>/dev/null | head -n1 || true)
        playlist_window=$(xdotool search --all --pid "$1" --name "$playlist_caption" 2>/dev/null | head -n1 || true)
        [ -n "$main_window" ] && [ -n "$playlist_window" ] && return 0
        sleep 0.1
    done
    return 1
}

# Presses Esc in the window the caller has focused and waits up to a minute for the program with process id $1
# (a child of the caller's shell) to end; sets esc_exit_code to its exit code, or to "running" when it did not
# end. Fails when the key cannot be pressed.
end_with_esc() {
    xdotool key Escape || return 1
    for _ in $(seq 600); do
        running "$1" || break
        sleep 0.1
    done
    if running "$1"; then
        esc_exit_code=running
        return 0
    fi
    esc_exit_code=0
    wait "$1" || esc_exit_code=$?
}

# The geometry checks below take scale (GDK_SCALE) and slack (device pixels an edge may stand off) from the caller.

# Whether $1 is $2 within the slack.
near() {
    [ $(($1 - $2)) -le "$slack" ] && [ $(($2 - $1)) -le "$slack" ]
}

# The outer rectangle, frame and title bar included, as "left top width height".
outer_rect() {
    local info extents left right top bottom x y width height
    info=$(xwininfo -id "$1") || return 1
    x=$(awk '/Absolute upper-left X:/ {print $NF}' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ {print $NF}' <<<"$info")
    width=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
    height=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# Waits until the playlist, 321 px wide, stands 6 px right of the main window, at its top and height; prints both
# rectangles.
docked() {
    local main playlist
    for _ in $(seq 200); do
        main=$(outer_rect "$main_window") && playlist=$(outer_rect "$playlist_window") || true
        read -r ml mt mw mh <<<"$main"
        read -r pl pt pw ph <<<"$playlist"
        if [ -n "${ml:-}" ] && [ -n "${pl:-}" ] && near "$pl" $((ml + mw + 6 * scale)) && near "$pt" "$mt" &&
            near "$ph" "$mh" && near "$pw" $((321 * scale)); then
            echo "$main $playlist"
            return 0
        fi
        sleep 0.05
    done
    echo "main window at $main, playlist at $playlist" >&2
    return 1
}
