# shellcheck shell=bash
# Sourced by the benchmark scripts: a private Xvfb display, and what the scripts start and make beside it, all ended
# and removed when the script exits.

# Processes to stop and paths to remove when the script exits.
cleanup_pids=()
cleanup_paths=()
trap 'kill "${cleanup_pids[@]}" 2>/dev/null || true; rm -rf "${cleanup_paths[@]}"' EXIT

# Waits up to 10 s until `test TEST PATH` holds, as it does once the server named WHAT is up; the script ends if
# it does not.
wait_for_path() {
    local test=$1 path=$2 what=$3
    for _ in $(seq 100); do
        [ "$test" "$path" ] && return 0
        sleep 0.1
    done
    echo "$what did not start" >&2
    exit 1
}

# Starts Xvfb on a free display and exports DISPLAY, with LANG=C.UTF-8 for the programs run on it.
start_private_display() {
    local display_file
    display_file=$(mktemp)
    cleanup_paths+=("$display_file")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    cleanup_pids+=($!)
    wait_for_path -s "$display_file" Xvfb
    export DISPLAY=":$(head -n1 "$display_file")"
    export LANG=C.UTF-8
}
