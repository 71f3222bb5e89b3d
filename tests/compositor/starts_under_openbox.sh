#!/usr/bin/env bash
# Starts the program STARTS times, each on a fresh X server of WIDTHxHEIGHT the moment openbox has taken it over,
# then once more with openbox busy for the program's first seconds; each start runs docking_test.sh. GDK_SCALE
# passes to the program.
# Usage: starts_under_openbox.sh STARTS WIDTHxHEIGHT PROGRAM
set -euo pipefail
starts=$1 size=$2 program=$3
here=$(dirname "${BASH_SOURCE[0]}")

for start in $(seq "$starts"); do
    echo "start $start of $starts, right after openbox:"
    bash "$here/under_window_manager.sh" openbox "$size" bash "$here/docking_test.sh" "$program"
done
echo "start with openbox busy:"
bash "$here/under_window_manager.sh" --busy 3 openbox "$size" bash "$here/docking_test.sh" "$program"
