#!/usr/bin/env bash
# Episode playback in the program (bench/playback_bench.cpp) against a minimal web view playing the same movie with
# the same emulator files in a plain page (bench/minimal_emulator.cpp).
#
#   bench/playback.sh BUILD_DIR [ROUNDS]
#
# Each round (3 by default) runs the program once against the sample site on 127.0.0.1, 30 episodes one after
# another, then the minimal web view once (its first load and 5 loads of the same movie into the running
# emulator), both on a private Xvfb display. Prints each round's figures, then for each figure its median and
# range over the rounds, and the ratios that the goals are stated in, per round and as a median.
set -euo pipefail
build_dir=${1:?usage: bench/playback.sh BUILD_DIR [ROUNDS]}
rounds=${2:-3}
reloads=5

emulator_dir=$build_dir/share/series-player/ruffle
[ -f "$emulator_dir/ruffle.js" ] || { echo "no emulator in '$emulator_dir'" >&2; exit 1; }
for program in playback_bench minimal_emulator; do
    [ -x "$build_dir/bench/$program" ] || { echo "build $build_dir/bench/$program first" >&2; exit 1; }
done

display_file=$(mktemp)
figures=$(mktemp)
engine_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file" "$figures" "$engine_log"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
export LANG=C.UTF-8

# Runs one of the programs; its figures go to the figures file, prefixed with the round and the program.
run() {
    local round=$1 name=$2
    shift 2
    local output
    if ! output=$("$@" 2>>"$engine_log"); then
        printf '%s\n' "$output" >&2
        echo "$name failed in round $round; the last messages of the web engine:" >&2
        tail -n 20 "$engine_log" >&2
        exit 1
    fi
    printf '%s\n' "$output" | sed "s/^/$round $name /" | tee -a "$figures"
}

for round in $(seq "$rounds"); do
    echo "round $round: load average $(cut -d' ' -f1-3 /proc/loadavg)"
    run "$round" program "$build_dir/bench/playback_bench"
    run "$round" minimal "$build_dir/bench/minimal_emulator" "$emulator_dir" "$reloads"
done
echo "after the last round: load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

awk -v rounds="$rounds" '
    function median(list, n,    v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function lowest(list,    v, i, n, m) {
        n = split(list, v, " "); m = v[1]
        for (i = 2; i <= n; i++) if (v[i] + 0 < m + 0) m = v[i]
        return m
    }
    function highest(list,    v, i, n, m) {
        n = split(list, v, " "); m = v[1]
        for (i = 2; i <= n; i++) if (v[i] + 0 > m + 0) m = v[i]
        return m
    }
    function add(key, round, value) { figure[key, round] = value }
    function row(label, key, unit, format,    r, list) {
        list = ""
        for (r = 1; r <= rounds; r++) if ((key, r) in figure) list = list " " figure[key, r]
        if (list == "") return
        printf "%-44s " format " %s   (" format " - " format ")\n", label, median(list), unit, lowest(list), highest(list)
    }
    # ratio of the figures a and b in each round, against the goal: at most "limit"
    function goal(label, a, b, limit,    r, list, met, n, m) {
        list = ""; met = 0; n = 0
        for (r = 1; r <= rounds; r++) {
            if (!((a, r) in figure) || !((b, r) in figure) || figure[b, r] == 0) continue
            list = list " " figure[a, r] / figure[b, r]; n++
            if (figure[a, r] / figure[b, r] <= limit) met++
        }
        if (n == 0) return
        m = median(list)
        printf "%-44s %5.2fx (%.2f - %.2f), goal <= %.2fx: %s, met in %d of %d rounds\n", label, m, lowest(list),
               highest(list), limit, m <= limit ? "met" : "NOT met", met, n
    }
    $2 == "program" && $3 == "first-frame" { add("episode " $4, $1, $5) }
    $2 == "program" && $3 == "page-started" { add("program page started", $1, $4) }
    $2 == "program" && $3 == "pss" { add("pss " $4, $1, $5 / 1024) }
    $2 == "program" && $3 == "pss-by-process" {
        for (i = 5; i <= NF; i++)
            if ($i ~ /^WebKitWebProces:/) { split($i, part, ":"); add("web pss " $4, $1, part[2] / 1024) }
    }
    $2 == "minimal" && $3 == "defaults" { add("defaults", $1, $4) }
    $2 == "minimal" && $3 == "page-started" { add("minimal page started", $1, $4) }
    $2 == "minimal" && $3 == "module-fetched" { add("minimal module fetched", $1, $4) }
    $2 == "minimal" && $3 == "floor" { floors[$1] = floors[$1] " " $5 }
    END {
        for (r = 1; r <= rounds; r++) {
            if (r in floors) add("floor", r, median(floors[r]))
            worst = ""
            for (e = 2; ("episode " e, r) in figure; e++)
                if (worst == "" || figure["episode " e, r] + 0 > worst + 0) worst = figure["episode " e, r]
            if (worst != "") add("worst later", r, worst)
        }
        print "median over " rounds " rounds (range)"
        row("program: first episode, click to first frame", "episode 1", "ms", "%6d")
        row("  of which click to page start", "program page started", "ms", "%6d")
        for (e = 2; e <= 6; e++) row("program: episode " e, "episode " e, "ms", "%6d")
        row("program: worst of episodes 2-6", "worst later", "ms", "%6d")
        row("minimal: defaults, navigation to first frame", "defaults", "ms", "%6d")
        row("  of which navigation to page start", "minimal page started", "ms", "%6d")
        row("  of which navigation to module fetched", "minimal module fetched", "ms", "%6d")
        row("minimal: floor, load to first frame (median)", "floor", "ms", "%6d")
        row("program: PSS of the tree after 1 episode", "pss 1", "MiB", "%6.1f")
        row("  of which the web process", "web pss 1", "MiB", "%6.1f")
        row("program: PSS of the tree after 10 episodes", "pss 10", "MiB", "%6.1f")
        row("  of which the web process", "web pss 10", "MiB", "%6.1f")
        row("program: PSS of the tree after 30 episodes", "pss 30", "MiB", "%6.1f")
        row("  of which the web process", "web pss 30", "MiB", "%6.1f")
        print ""
        print "ratios (median of the rounds, range)"
        goal("worst later episode / first episode", "worst later", "episode 1", 0.15)
        goal("worst later episode / floor", "worst later", "floor", 1.5)
        goal("first episode / defaults", "episode 1", "defaults", 0.5)
        goal("PSS after 30 / PSS after 10", "pss 30", "pss 10", 1.1)
    }
' "$figures"
