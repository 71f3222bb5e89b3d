#!/usr/bin/env bash
# Episode playback in the program (bench/playback_bench.cpp) against a minimal web view playing the same movie with
# the same emulator files in a plain page (bench/minimal_emulator.cpp).
#
#   bench/playback.sh BUILD_DIR [ROUNDS]
#
# Each round (3 by default) runs the program against the sample site on 127.0.0.1: twice with the first episode
# chosen at once after the playlist was filled (the list filled as the search command starts, and 2 s later, as
# after a name typed and a search run), and once with it chosen 3 s later and 100 episodes one
# after another (BENCH_EPISODES: another number); then the minimal web view once (its first load and 5 loads of
# the same movie into the running emulator); then both again with the heavier movie of bench/heavy_movie.h, the
# program for 10 episodes, with the gaps between its frames on the screen. All on a private Xvfb display, with a
# PulseAudio server of their own playing into a null sink, as a desktop has a sound server (BENCH_SOUND=none: no
# sound server). Prints each round's figures, then for each figure its median and range over the rounds, and the
# ratios that the goals are stated in, as a median.
set -euo pipefail
build_dir=${1:?usage: bench/playback.sh BUILD_DIR [ROUNDS]}
rounds=${2:-3}
reloads=5
episodes=${BENCH_EPISODES:-100}

emulator_dir=$build_dir/share/series-player/ruffle
[ -f "$emulator_dir/ruffle.js" ] || { echo "no emulator in '$emulator_dir'" >&2; exit 1; }
for program in playback_bench minimal_emulator; do
    [ -x "$build_dir/bench/$program" ] || { echo "build $build_dir/bench/$program first" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"
figures=$(mktemp)
engine_log=$(mktemp)
cleanup_paths+=("$figures" "$engine_log")
start_private_display

if [ "${BENCH_SOUND:-pulse}" != none ]; then
    sound_dir=$(mktemp -d)
    cleanup_paths+=("$sound_dir")
    HOME=$sound_dir pulseaudio --daemonize=no -n --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
        --system=false -L "module-native-protocol-unix socket=$sound_dir/native auth-anonymous=1" \
        -L "module-null-sink sink_name=bench" -L module-always-sink >/dev/null 2>&1 &
    cleanup_pids+=($!)
    wait_for_path -S "$sound_dir/native" pulseaudio
    export PULSE_SERVER=unix:$sound_dir/native
fi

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
    run "$round" atonce "$build_dir/bench/playback_bench" 0 1 sample 0
    run "$round" atoncetyped "$build_dir/bench/playback_bench" 0 1 sample 2
    run "$round" program "$build_dir/bench/playback_bench" 3 "$episodes"
    run "$round" minimal "$build_dir/bench/minimal_emulator" "$emulator_dir" "$reloads"
    run "$round" heavy "$build_dir/bench/playback_bench" 3 10 heavy
    run "$round" heavyminimal "$build_dir/bench/minimal_emulator" "$emulator_dir" "$reloads" heavy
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
    function keepHighest(key, round, value) {
        if (!((key, round) in figure) || value + 0 > figure[key, round] + 0) add(key, round, value)
    }
    function keepLowest(key, round, value) {
        if (!((key, round) in figure) || value + 0 < figure[key, round] + 0) add(key, round, value)
    }
    # the longest of episodes 2-6 of the round under "<prefix> <episode>", as "key"
    function addWorstLater(prefix, key, round,    e) {
        for (e = 2; e <= 6; e++)
            if ((prefix " " e, round) in figure) keepHighest(key, round, figure[prefix " " e, round])
    }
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
    $2 == "program" && $3 == "screen-frame" { add("screen " $4, $1, $5) }
    $2 == "program" && $3 == "screen-loading" { add("loading " $4, $1, $5) }
    $2 == "atonce" && $3 == "first-frame" { add("at once", $1, $5) }
    $2 == "atonce" && $3 == "screen-frame" { add("at once screen", $1, $5) }
    $2 == "atoncetyped" && $3 == "first-frame" { add("at once typed", $1, $5) }
    $2 == "atoncetyped" && $3 == "screen-frame" { add("at once typed screen", $1, $5) }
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
    $2 == "heavy" && $3 == "first-frame" { add("heavy episode " $4, $1, $5) }
    $2 == "heavy" && $3 == "screen-frame" { add("heavy screen " $4, $1, $5) }
    $2 == "heavy" && $3 == "frame-gaps" && $4 >= 2 {
        gapMedians[$1] = gapMedians[$1] " " $6
        keepHighest("heavy gap p95", $1, $7)
        keepHighest("heavy gap max", $1, $8)
        keepLowest("heavy frames", $1, $5)
    }
    $2 == "heavyminimal" && $3 == "defaults" { add("heavy defaults", $1, $4) }
    $2 == "heavyminimal" && $3 == "floor" { heavyFloors[$1] = heavyFloors[$1] " " $5 }
    END {
        for (r = 1; r <= rounds; r++) {
            if (r in floors) add("floor", r, median(floors[r]))
            if (r in heavyFloors) add("heavy floor", r, median(heavyFloors[r]))
            if (r in gapMedians) add("heavy gap median", r, median(gapMedians[r]))
            addWorstLater("episode", "worst later", r)
            addWorstLater("screen", "worst later screen", r)
            addWorstLater("heavy episode", "heavy worst later", r)
            addWorstLater("heavy screen", "heavy worst later screen", r)
        }
        print "median over " rounds " rounds (range); page: the page tells, screen: the pixels on the X server"
        row("program: first episode chosen at once, page", "at once", "ms", "%6d")
        row("  the same, screen", "at once screen", "ms", "%6d")
        row("  with 2 s to type the name, page", "at once typed", "ms", "%6d")
        row("  the same, screen", "at once typed screen", "ms", "%6d")
        row("program: first episode chosen after 3 s, page", "episode 1", "ms", "%6d")
        row("  the same, screen", "screen 1", "ms", "%6d")
        row("  its loading display on screen", "loading 1", "ms", "%6d")
        for (e = 2; e <= 6; e++) {
            row("program: episode " e ", page", "episode " e, "ms", "%6d")
            row("  the same, screen", "screen " e, "ms", "%6d")
            row("  its loading display on screen", "loading " e, "ms", "%6d")
        }
        row("program: worst of episodes 2-6, page", "worst later", "ms", "%6d")
        row("program: worst of episodes 2-6, screen", "worst later screen", "ms", "%6d")
        row("minimal: defaults, navigation to first frame", "defaults", "ms", "%6d")
        row("  of which navigation to page start", "minimal page started", "ms", "%6d")
        row("  of which navigation to module fetched", "minimal module fetched", "ms", "%6d")
        row("minimal: floor, load to first frame (median)", "floor", "ms", "%6d")
        split("1 10 30 100", checkpoints, " ")
        for (c = 1; c <= 4; c++) {
            row("program: PSS of the tree after " checkpoints[c] " episodes", "pss " checkpoints[c], "MiB", "%6.1f")
            row("  of which the web process", "web pss " checkpoints[c], "MiB", "%6.1f")
        }
        row("heavy: first episode chosen after 3 s, page", "heavy episode 1", "ms", "%6d")
        row("  the same, screen", "heavy screen 1", "ms", "%6d")
        for (e = 2; e <= 6; e++) {
            row("heavy: episode " e ", page", "heavy episode " e, "ms", "%6d")
            row("  the same, screen", "heavy screen " e, "ms", "%6d")
        }
        row("heavy: worst of episodes 2-6, page", "heavy worst later", "ms", "%6d")
        row("heavy: worst of episodes 2-6, screen", "heavy worst later screen", "ms", "%6d")
        row("heavy: frames seen in 3 s, fewest of episodes 2-6", "heavy frames", "", "%6d")
        row("heavy: frame gap, median of episodes 2-6", "heavy gap median", "ms", "%6d")
        row("heavy: frame gap, worst 95th percentile", "heavy gap p95", "ms", "%6d")
        row("heavy: frame gap, longest", "heavy gap max", "ms", "%6d")
        row("heavy minimal: defaults, navigation to first frame", "heavy defaults", "ms", "%6d")
        row("heavy minimal: floor, load to first frame", "heavy floor", "ms", "%6d")
        print ""
        print "ratios (median of the rounds, range)"
        goal("first episode after 3 s / defaults", "episode 1", "defaults", 0.5)
        goal("first episode at once / defaults", "at once", "defaults", 0.5)
        goal("first at once on screen / defaults", "at once screen", "defaults", 0.5)
        goal("first at once, 2 s typing / defaults", "at once typed", "defaults", 0.5)
        goal("the same on screen / defaults", "at once typed screen", "defaults", 0.5)
        goal("worst later episode / defaults", "worst later", "defaults", 0.15)
        goal("worst later episode on screen / defaults", "worst later screen", "defaults", 0.15)
        goal("worst later episode / floor", "worst later", "floor", 1.5)
        goal("heavy: first episode after 3 s / defaults", "heavy episode 1", "heavy defaults", 0.5)
        goal("heavy: worst later episode / defaults", "heavy worst later", "heavy defaults", 0.15)
        goal("heavy: worst later on screen / defaults", "heavy worst later screen", "heavy defaults", 0.15)
        goal("PSS after 100 / PSS after 30", "pss 100", "pss 30", 1.1)
    }
' "$figures"
