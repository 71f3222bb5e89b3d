#!/usr/bin/env bash
# Start-up time and idle memory of the program against a minimal web view program (bench/minimal_webview.cpp).
#
#   bench/startup_memory.sh BUILD_DIR [RUNS]
#
# Each program is started RUNS times (5 by default) on a private Xvfb display, the two taking turns. Start-up time: from the start of
# the process until all of its windows are mapped (2 for the program: the main window and the playlist; 1 for
# the minimal program), polled with xdotool. Idle memory: 5 s later, the sum of Pss over the process and all
# of its descendants (the web engine's processes), from /proc/<pid>/smaps_rollup. Prints one line per run and
# the medians.
set -euo pipefail
build_dir=${1:?usage: bench/startup_memory.sh BUILD_DIR [RUNS]}
runs=${2:-5}
settle=5

source "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"
start_private_display

# The process and all of its descendants.
tree() {
    local pid=$1 child
    echo "$pid"
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
        tree "$child"
    done
}

# Sum of Pss in KiB over a process tree; processes whose memory cannot be read are counted in "unreadable".
tree_pss() {
    local total=0 unreadable=0 pid pss
    for pid in $(tree "$1"); do
        pss=$(awk '/^Pss:/ { print $2 }' /proc/"$pid"/smaps_rollup 2>/dev/null || true)
        if [ -n "$pss" ]; then total=$((total + pss)); else unreadable=$((unreadable + 1)); fi
    done
    echo "$total $unreadable"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Starts the program once; prints its start-up time in ms and the PSS of its tree in KiB, and a line for the run.
measure_once() {
    local name=$1 program=$2 windows=$3 run=$4 start pid mapped now pss unreadable processes
    start=$(date +%s%N)
    "$program" >/dev/null 2>&1 &
    pid=$!
    mapped=0
    for _ in $(seq 3000); do
        mapped=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l || true)
        [ "$mapped" -ge "$windows" ] && break
        sleep 0.01
    done
    now=$(date +%s%N)
    if [ "$mapped" -lt "$windows" ]; then
        echo "$name: windows not shown" >&2
        kill "$pid"
        wait "$pid" || true
        return
    fi
    sleep "$settle"
    read -r pss unreadable < <(tree_pss "$pid")
    processes=$(tree "$pid" | wc -l)
    printf '%-16s run %d: windows mapped after %4d ms, PSS %6d KiB over %d processes (%d unreadable)\n' \
        "$name" "$run" $(((now - start) / 1000000)) "$pss" "$processes" "$unreadable" >&2
    echo "$(((now - start) / 1000000)) $pss"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 1
}

# The two programs take turns, the first to go alternating from run to run, so that a change in the machine's load
# falls on both alike.
minimal_figures=""
program_figures=""
for run in $(seq "$runs"); do
    if [ $((run % 2)) -eq 1 ]; then
        minimal_figures+="$(measure_once minimal_webview "$build_dir/bench/minimal_webview" 1 "$run")"$'\n'
        program_figures+="$(measure_once series-player "$build_dir/src/series-player" 2 "$run")"$'\n'
    else
        program_figures+="$(measure_once series-player "$build_dir/src/series-player" 2 "$run")"$'\n'
        minimal_figures+="$(measure_once minimal_webview "$build_dir/bench/minimal_webview" 1 "$run")"$'\n'
    fi
done
for name in minimal_webview series-player; do
    if [ "$name" = minimal_webview ]; then figures=$minimal_figures; else figures=$program_figures; fi
    printf '%-16s median: %d ms, %d KiB\n' "$name" "$(printf '%s' "$figures" | awk 'NF { print $1 }' | median)" \
        "$(printf '%s' "$figures" | awk 'NF { print $2 }' | median)"
done
