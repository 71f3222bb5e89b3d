#!/usr/bin/env bash
# Real episodes in the program against mpv and WebKit's own <video>: see bench/real_video.py.
#
#   bench/real_video.sh BUILD_DIR [ROUNDS] [sync]
#
# Runs it under openbox on a private 1920x1080 display, with a session bus of its own.
set -euo pipefail
build_dir=${1:?usage: bench/real_video.sh BUILD_DIR [ROUNDS] [sync]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for program in tests/desktop/program_on_sample_site bench/minimal_webview; do
    [ -x "$build_dir/$program" ] || { echo "build $build_dir/$program first" >&2; exit 1; }
done
export LANG=C.UTF-8
exec dbus-run-session -- bash "$here/../tests/compositor/under_window_manager.sh" openbox 1920x1080 \
    /usr/bin/python3 "$here/real_video.py" "$(cd "$build_dir" && pwd)" "${2:-1}" ${3:+"$3"}
