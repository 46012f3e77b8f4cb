#!/usr/bin/env bash
# Builds the benchmarks and prints one table: every whole-process figure of the tool beside the
# same figure of the floor (a bare Widgets program of the tool's size, bench/floor.cpp) measured
# in the same run, a qx40ctl run beside its request in-process, and the in-process figures of the
# traffic log, the reply cycle, the trend, the recording and the port list. Numbers are never
# judged here: the machine's noise is read off the ratios.
#
# Usage: scripts/bench.sh [build-directory]
# Environment: BENCH_IDLE_SECONDS (30), BENCH_IDLE_RUNS (5), BENCH_START_RUNS (10), BENCH_CLICKS
# (20), BENCH_CTL_RUNS (20), DISPLAY (an X server to use; without one an Xvfb of our own is
# started when installed, else Qt's offscreen platform, and the click figures, which need X, are
# left out).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
idle_seconds="${BENCH_IDLE_SECONDS:-30}"
start_runs="${BENCH_START_RUNS:-10}"
idle_runs="${BENCH_IDLE_RUNS:-5}"
clicks="${BENCH_CLICKS:-20}"
fastest_runs=3
fastest_seconds=10
ctl_runs="${BENCH_CTL_RUNS:-20}"

"$root/scripts/install-packages.sh" libbenchmark-dev xvfb xauth libxtst-dev libxdamage-dev time
"$root/scripts/setup.sh" "$build" -DQX40_BENCH=ON >/dev/null
bin="$build/bench"
source "$root/scripts/simulator.sh"

work="$(mktemp -d)"
background_pids=()
cleanup() {
    for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

x_socket() { local d="${1#*:}"; echo "/tmp/.X11-unix/X${d%%.*}"; }
if [[ -n "${DISPLAY:-}" && -S "$(x_socket "$DISPLAY")" ]]; then
    platform="X server $DISPLAY"
elif command -v Xvfb >/dev/null; then
    # Xvfb picks a free display itself and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    background_pids+=("$xvfb")
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] || ! kill -0 "$xvfb" 2>/dev/null && break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(<"$work/display")"
    platform="Xvfb $DISPLAY (started for this run)"
else
    export QT_QPA_PLATFORM=offscreen
    platform="Qt offscreen platform"
fi

# One simulator for each program, so each holds a line of its own at the same time; the
# acquiring tool's has moving channels, so its trend redraws as in use.
start_simulator "$build" "$work/ttyTool"
start_simulator "$build" "$work/ttyFloor"
start_simulator "$build" "$work/ttyBare"
for line in Acquire Trend; do
    start_simulator "$build" "$work/tty$line" --ramp 2:0.5 --ramp 5:-0.2 --fault-for 4:10:20
done

export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
write_tool_settings "$XDG_CONFIG_HOME" "$work/ttyTool"
write_tool_settings "$work/config-acquire" "$work/ttyAcquire"
write_tool_settings "$work/config-trend" "$work/ttyTrend"

value() { awk -v k="$1" '$1 == k { print $2 }' "$2" | tail -n1; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Benchmarks on $(nproc) cores, $platform; idle ${idle_seconds} s, ${start_runs} start-ups each" >&2

# Start-up, the two programs in turn, after one run of each to fill the file cache.
"$bin/qx40bench_launch" "$bin/qx40bench_floor" --mode start >/dev/null 2>&1
"$bin/qx40bench_launch" "$bin/qx40bench_tool" --mode start >/dev/null 2>&1
: >"$work/start.tsv"
for _ in $(seq "$start_runs"); do
    floor=$("$bin/qx40bench_launch" "$bin/qx40bench_floor" --mode start 2>/dev/null | awk '$1 == "painted_ms" { print $2 }')
    tool=$("$bin/qx40bench_launch" "$bin/qx40bench_tool" --mode start 2>/dev/null | awk '$1 == "painted_ms" { print $2 }')
    echo "$tool $floor" >>"$work/start.tsv"
done
start_tool=$(awk '{ print $1 }' "$work/start.tsv" | median)
start_floor=$(awk '{ print $2 }' "$work/start.tsv" | median)
start_ratio=$(awk '{ print $1 / $2 }' "$work/start.tsv" | median)

# Memory, idle cost and wake-ups: the tool, the floor reading on arrival ("bare") and the floor
# polling every 50 ms, at the same time, each on its own line, a few times, the one started
# first taking turns.
echo "idle measurement: about $((idle_runs * (idle_seconds + 5))) s" >&2
: >"$work/idle.tsv"
run_floor() {
    "$bin/qx40bench_launch" "$bin/qx40bench_floor" --mode session --port "$work/ttyFloor" \
        --read poll --idle-seconds "$idle_seconds" >"$work/floor.session" 2>/dev/null
}
run_bare() {
    "$bin/qx40bench_launch" "$bin/qx40bench_floor" --mode session --port "$work/ttyBare" \
        --read arrival --idle-seconds "$idle_seconds" >"$work/bare.session" 2>/dev/null
}
run_tool() {
    "$bin/qx40bench_launch" "$bin/qx40bench_tool" --mode session \
        --idle-seconds "$idle_seconds" >"$work/tool.session" 2>/dev/null
}
# The tool polling every second, without and with its trend window, beside the idle three.
run_acquire() {
    XDG_CONFIG_HOME="$work/config-$1" "$bin/qx40bench_launch" "$bin/qx40bench_tool" \
        --mode "$1" --idle-seconds "$idle_seconds" >"$work/$1.session" 2>/dev/null
}
: >"$work/acquire.tsv"
programs=(tool bare floor)
for run in $(seq "$idle_runs"); do
    run_acquire acquire & acquiring=$!
    run_acquire trend & trending=$!
    # The first of the three to start moves on each run.
    order=("${programs[@]:$((run % 3))}" "${programs[@]:0:$((run % 3))}")
    pids=()
    for p in "${order[@]:0:2}"; do
        "run_$p" & pids+=($!)
    done
    "run_${order[2]}"
    wait "${pids[@]}" "$acquiring" "$trending"
    for f in "${programs[@]}" acquire trend; do
        [[ "$(value port_open "$work/$f.session")" == 1* ]] || { echo "$f did not open its port" >&2; exit 1; }
    done
    # Columns: tool, bare, polling floor for each figure in turn.
    for key in idle_cpu_ms idle_core_percent rss_kib rss_anon_kib idle_wakeups_per_s idle_wakeups_all_per_s; do
        for f in "${programs[@]}"; do printf '%s ' "$(value "$key" "$work/$f.session")"; done
    done >>"$work/idle.tsv"
    echo >>"$work/idle.tsv"
    for f in acquire trend; do
        printf '%s %s ' "$(value idle_cpu_ms "$work/$f.session")" "$(value polls_taken "$work/$f.session")"
    done >>"$work/acquire.tsv"
    echo "$(value idle_cpu_ms "$work/tool.session")" >>"$work/acquire.tsv"
done
column_median() { awk -v c="$1" '{ print $c }' "$work/idle.tsv" | median; }
# figure index (0 cpu, 1 core %, 2 rss, 3 rss anon, 4 wake-ups, 5 wake-ups of every thread) and
# program (1 tool, 2 bare, 3 polling floor) -> median
idle() { column_median $(($1 * 3 + $2)); }

# A request and its reply at 10 bits a byte: COUNT registers read at RATE bit/s -> ms. A
# pseudo-terminal hands bytes over at once, so the simulator holds a reply back by this, in
# whole milliseconds rounded up (line_delay): its last byte reaches the program when it would
# over the wire, with no turnaround of the module's own.
line_time() { awk -v n="$1" -v r="$2" 'BEGIN { print (8 + 5 + 2 * n) * 10 * 1000 / r }'; }
line_delay() { awk -v t="$(line_time "$1" "$2")" 'BEGIN { d = int(t); print d < t ? d + 1 : d }'; }

# Click to value drawn, timed from outside by the click driver through the X server: each
# program in turn against a simulator whose every channel climbs 5 degrees a second, so each
# read shows new values.
: >"$work/click.tsv"
ramps=()
for ch in $(seq 8); do ramps+=(--ramp "$ch:5"); done
click_program() { # program rate read (one or all)
    local program="$1" rate="$2" read="$3" places="$work/$1-$2-$3.places" pid button boxes count
    if [[ "$read" == one ]]; then
        button=Command8 boxes=CH1 count=1
    else
        button=Command12 boxes=CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8 count=8
    fi
    start_simulator "$build" "$work/ttyClick" --baud "$rate" "${ramps[@]}" \
        --reply-delay "$(line_delay "$count" "$rate")"
    if [[ "$program" == tool ]]; then
        write_tool_settings "$work/clickconfig" "$work/ttyClick"
        XDG_CONFIG_HOME="$work/clickconfig" "$bin/qx40bench_tool" --mode click --baud "$rate" \
            --places "$places" >/dev/null 2>&1 &
    else
        "$bin/qx40bench_floor" --mode click --port "$work/ttyClick" --baud "$rate" \
            --places "$places" >/dev/null 2>&1 &
    fi
    pid=$!
    for _ in $(seq 100); do [[ -s "$places" ]] && break; sleep 0.1; done
    "$bin/qx40bench_click" --places "$places" --button "$button" --boxes "$boxes" \
        --clicks "$clicks" >"$work/click.out" || echo "$program $rate $read: clicks missed" >&2
    echo "$program $rate $read $(line_time "$count" "$rate") $(value click_ms_median "$work/click.out") $(value click_ms_min "$work/click.out") $(value click_ms_max "$work/click.out")" >>"$work/click.tsv"
    kill "$pid" "${background_pids[-1]}" 2>/dev/null || true
    wait "$pid" "${background_pids[-1]}" 2>/dev/null || true
    unset 'background_pids[-1]'
}
if [[ "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
    echo "click measurement: about $((8 * (clicks + 1) * 8 / 10 + 8 * 5)) s" >&2
    for rate in 9600 115200; do
        for read in one all; do
            click_program tool "$rate" "$read"
            click_program floor "$rate" "$read"
        done
    done
fi

# The acquisition polling back to back at 9600 bit/s, a few runs of the tool, against a
# simulator that holds both of a poll's replies back by the read-all's line time (the module
# read's own is shorter, so this counts more line than there is).
fastest_delay=$(line_delay 8 9600)
echo "fastest polling: about $((fastest_runs * (fastest_seconds + 6))) s" >&2
: >"$work/fastest.tsv"
start_simulator "$build" "$work/ttyFastest" --reply-delay "$fastest_delay"
write_tool_settings "$work/config-fastest" "$work/ttyFastest"
for _ in $(seq "$fastest_runs"); do
    XDG_CONFIG_HOME="$work/config-fastest" "$bin/qx40bench_tool" --mode fastest \
        --idle-seconds "$fastest_seconds" >"$work/fastest.out" 2>/dev/null
    echo "$(value fastest_period_ms "$work/fastest.out") $(value fastest_poller_period_ms "$work/fastest.out") $(value fastest_polls "$work/fastest.out") $(value fastest_missed "$work/fastest.out")" >>"$work/fastest.tsv"
done
fastest() { awk -v c="$1" '{ print $c }' "$work/fastest.tsv" | median; }

"$bin/qx40bench_tool" --mode load >"$work/load.out"
# The command line on a line of its own (COM1 in its settings).
echo "qx40ctl runs: about ${ctl_runs} s" >&2
start_simulator "$build" "$work/ttyCtl"
write_tool_settings "$work/config-ctl" "$work/ttyCtl"
XDG_CONFIG_HOME="$work/config-ctl" "$bin/qx40bench_ctl" --ctl "$build/ctl/qx40ctl" --port 1 \
    --runs "$ctl_runs" >"$work/ctl.out"
# The same through Debian's ser2net on the loopback interface in front of the same simulator,
# raw and with RFC 2217, on ports the system gives out.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
raw_port=$(free_port)
rfc_port=$(free_port)
cat >"$work/ser2net.yaml" <<YAML
%YAML 1.1
---
default:
  name: nouucplock
  value: true
  class: serialdev
connection: &raw
  accepter: tcp,127.0.0.1,$raw_port
  connector: serialdev,$work/ttyCtl,9600n81,local
  options:
    kickolduser: true
connection: &rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$rfc_port
  connector: serialdev,$work/ttyCtl,9600n81,local
  options:
    kickolduser: true
YAML
/usr/sbin/ser2net -n -c "$work/ser2net.yaml" -P "$work/ser2net.pid" 2>/dev/null &
background_pids+=($!)
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$rfc_port") 2>/dev/null && break
    sleep 0.1
done
echo "qx40ctl runs over the network: about $((3 * ctl_runs)) s" >&2
# The in-process request with its line already in use, over the pseudo-terminal and over RFC 2217.
XDG_CONFIG_HOME="$work/config-ctl" "$bin/qx40bench_ctl" --ctl "$build/ctl/qx40ctl" --port 1 \
    --warm --runs "$ctl_runs" >"$work/ctl-warm.out"
XDG_CONFIG_HOME="$work/config-ctl" "$bin/qx40bench_ctl" --ctl "$build/ctl/qx40ctl" \
    --device "rfc2217://127.0.0.1:$rfc_port" --warm --runs "$ctl_runs" >"$work/ctl-rfc2217.out"
# The raw port's note on the rate goes to stderr at each open.
XDG_CONFIG_HOME="$work/config-ctl" "$bin/qx40bench_ctl" --ctl "$build/ctl/qx40ctl" \
    --device "tcp://127.0.0.1:$raw_port" --runs "$ctl_runs" >"$work/ctl-tcp.out" 2>/dev/null
# Each group of benchmarks with counters of its own runs on its own: the CSV report takes the
# counters of its first row as its columns.
for group in "BM_(AddMonitor|AppendPlainText|ReplyCycle|ReadAll)" BM_TrendMemory BM_TrendRefresh "BM_Trend(Follow|ShowAll|Cursor)" BM_CsvAppend "BM_P(ortList|lainList)Open"; do
    "$bin/qx40bench_micro" --benchmark_format=csv --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true --benchmark_filter="$group" \
        2>/dev/null >"$work/micro-${group//[^A-Za-z]/}.csv"
done

# A recording of a million polls opened for review (the loader on its thread, to the filled
# model; and then the review window, to its first paint), beside the floor of any reading of it:
# its bytes read in the same blocks and its line ends counted. Each a whole process, in turn, its
# wall time and peak memory from time(1).
recording_runs=5
"$bin/qx40bench_recording" write "$work/recording.csv" 1000000
for run in $(seq "$recording_runs"); do
    for mode in load read review; do
        command=("$bin/qx40bench_recording" "$mode")
        [[ "$mode" == review ]] && command=("$bin/qx40bench_review")
        /usr/bin/time -f "wall_s %e\npeak_kib %M" -o "$work/recording-$mode-$run.time" \
            "${command[@]}" "$work/recording.csv" >"$work/recording-$mode-$run.out" 2>/dev/null
    done
done

# name of a Google Benchmark median row -> the column asked for
micro() {
    awk -F, -v name="\"$1_median\"" -v column="$2" '
        FNR == 1 { c = 0; for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); if ($i == column) c = i }; next }
        $1 == name && c { print $c }' "$work"/micro-*.csv
}

printf '\n'
awk -v ts="$start_tool" -v fs="$start_floor" -v sr="$start_ratio" \
    -v tc="$(idle 0 1)" -v bc="$(idle 0 2)" -v fc="$(idle 0 3)" \
    -v tp="$(idle 1 1)" -v bp="$(idle 1 2)" -v fp="$(idle 1 3)" \
    -v tr="$(idle 2 1)" -v br="$(idle 2 2)" -v ta="$(idle 3 1)" -v ba="$(idle 3 2)" \
    -v tw="$(idle 4 1)" -v bw="$(idle 4 2)" -v fw="$(idle 4 3)" \
    -v tW="$(idle 5 1)" -v bW="$(idle 5 2)" -v fW="$(idle 5 3)" \
    -v secs="$idle_seconds" -v runs="$idle_runs" '
BEGIN {
    printf "| Figure | Tool | Floor | Tool vs floor | Target |\n|---|---|---|---|---|\n"
    printf "| Start to first window painted (splash), median of pairs | %.1f ms | %.1f ms | %.2fx | <= 1.2x |\n", ts, fs, sr
    printf "| Wake-ups a second over %d s idle, port open: main thread (voluntary context switches, median of %d side-by-side runs), against the bare window that reads on arrival | %.2f | %.2f (polling every 50 ms: %.2f) | %+.2f | <= +1 |\n", secs, runs, tw, bw, fw, tw - bw
    printf "| Wake-ups a second, every thread | %.2f | %.2f (polling: %.2f) | %+.2f | |\n", tW, bW, fW, tW - bW
    printf "| CPU time over %d s idle, port open | %.1f ms (%.3f %% of a core) | %.1f ms (%.3f %%; polling: %.1f ms) | %.2fx | <= 1.2x |\n", secs, tc, tp, bc, bp, fc, tc / bc
    printf "| VmRSS 2 s after the main window shows (median) | %.1f MiB | %.1f MiB | %+.1f MiB | <= +3 MiB |\n", tr / 1024, br / 1024, (tr - br) / 1024
    printf "| RssAnon (private part) | %.1f MiB | %.1f MiB | %+.1f MiB | |\n", ta / 1024, ba / 1024, (ta - ba) / 1024
}'
awk -v n="$clicks" '
{ k = $1 " " $2 " " $3; line[$2 " " $3] = $4; ms[k] = $5; lo[k] = $6; hi[k] = $7 }
END {
    split("9600 115200", rates, " ")
    split("one all", reads, " ")
    for (r = 1; r <= 2; ++r) for (k = 1; k <= 2; ++k) {
        rate = rates[r]; what = reads[k]; key = rate " " what
        if (!(("tool " key) in ms)) continue
        t = ms["tool " key]; f = ms["floor " key]
        printf "| Click on %s to the value%s drawn, %d bit/s (X damage of the boxes, median of %d; line time %.1f ms) | %.1f ms (%.1f to %.1f; %.2fx the line) | %.1f ms | %+.1f ms | <= %.1f ms |\n", \
            what == "one" ? "读取CH1" : "读取所有", what == "one" ? "" : "s", rate, n, line[key], \
            t, lo["tool " key], hi["tool " key], t / line[key], f, t - f, 2 * line[key] + 10
    }
}' "$work/click.tsv"
awk -v p="$(fastest 1)" -v own="$(fastest 2)" -v polls="$(fastest 3)" -v missed="$(fastest 4)" \
    -v held="$fastest_delay" -v runs="$fastest_runs" -v secs="$fastest_seconds" \
    -v line="$(awk -v a="$(line_time 8 9600)" -v m="$(line_time 1 9600)" 'BEGIN { print a + m }')" 'BEGIN {
    printf "| Continuous acquisition polling back to back at 9600 bit/s, a read-all and a module-temperature read each poll (median of %d runs of %d s; each reply held back %d ms, the line of both %.1f ms) | %.1f ms a poll (%d polls, %d missed; the poller'"'"'s own figure %.0f ms) | | %.1f ms beyond the held-back replies | <= 100 ms |\n", runs, secs, held, line, p, polls, missed, own, p - 2 * held }'
awk '
$1 == "load_cold_build_ms" { cb = $2 } $1 == "load_cold_show_ms" { cs = $2 } $1 == "load_cold_listing_ms" { cl = $2 }
$1 == "load_build_ms" { b = $2 } $1 == "load_show_ms" { s = $2 } $1 == "load_listing_ms" { l = $2 }
$1 == "load_ports_listed" { n = $2 }
END {
    printf "| Main window load, first in the process (build + load and show) | %.1f ms (%.1f + %.1f) | | | <= 50 ms |\n", cb + cs, cb, cs
    printf "| Main window load, fonts already loaded (median of 10) | %.1f ms (%.1f + %.1f) | | | <= 50 ms |\n", b + s, b, s
    printf "| Port listing of 100 numbers (%d openable), first / median | %.2f ms / %.2f ms | | | |\n", n, cl, l
}' "$work/load.out"
awk '
$1 == "ctl_runs" { n = $2 } $1 == "ctl_wire_ms" { f = $2 } $1 == "ctl_cycle_ms" { c = $2 }
$1 == "ctl_process_ms" { p = $2 } $1 == "ctl_overhead_ms" { o = $2 }
END {
    printf "| One `qx40ctl read temps`, whole process (start to exit) vs the same request in-process (on a pseudo-terminal, which hands the frames over at once; on a wire they take %.1f ms), median of %d | %.1f ms | %.1f ms | %+.1f ms | <= +30 ms |\n", f, n, p, c, o
}' "$work/ctl.out"
awk '
FNR == 1 { file++ }
$1 == "ctl_runs" { n = $2 } $1 == "ctl_cycle_ms" { c[file] = $2 } $1 == "ctl_process_ms" { p[file] = $2 }
$1 == "ctl_overhead_ms" { o[file] = $2 }
END {
    printf "| The read of all channels in-process, request to decoded values, line in use: over RFC 2217 (ser2net on loopback) vs over the pseudo-terminal, 9600 bit/s, median of %d | %.1f ms | %.1f ms | %+.1f ms | <= +5 ms |\n", n, c[2], c[1], c[2] - c[1]
    printf "| One `qx40ctl read temps` over raw TCP (ser2net on loopback), whole process with its connect vs the same request in-process, median of %d | %.1f ms | %.1f ms | %+.1f ms | <= +30 ms |\n", n, p[3], c[3], o[3]
}' "$work/ctl-warm.out" "$work/ctl-rfc2217.out" "$work/ctl-tcp.out"
for n in 1000 10000 100000; do
    add=$(micro "BM_AddMonitor/$n/manual_time" us_per_line)
    plain=$(micro "BM_AppendPlainText/$n/manual_time" us_per_line)
    blocks=$(micro "BM_AddMonitor/$n/manual_time" blocks)
    awk -v n="$n" -v a="$add" -v p="$plain" -v b="$blocks" 'BEGIN {
        printf "| Monitor box, %d appends of a frame text (2 lines each): per append, lines kept | %.2f us, %d lines | %.2f us (appendPlainText) | %.2fx | <= 1.5x, flat |\n", n, a, b, p, a / p }'
done
acquire_column() { awk -v c="$1" '{ print $c }' "$work/acquire.tsv" | median; }
acquire_ratio() { awk -v c="$1" '{ print $c / $5 }' "$work/acquire.tsv" | median; }
for row in "1:the trend window closed" "3:the trend window open"; do
    c="${row%%:*}"
    awk -v cpu="$(acquire_column "$c")" -v polls="$(acquire_column $((c + 1)))" \
        -v idle="$(acquire_column 5)" -v r="$(acquire_ratio "$c")" -v what="${row#*:}" \
        -v secs="$idle_seconds" -v runs="$idle_runs" 'BEGIN {
        printf "| CPU time over %d s polling every 1 s (%d polls), %s, beside the idle tool (median of %d runs) | %.1f ms (%.3f %% of a core) | %.1f ms (idle tool) | %.2fx the idle tool | <= 2x the idle tool |\n", secs, polls, what, runs, cpu, cpu / (10 * secs), idle, r }'
done
memory=$(micro "BM_TrendMemoryDay/iterations:1" held_kib)
bound=$(micro "BM_TrendMemoryDay/iterations:1" bound_kib)
awk -v m="$memory" -v b="$bound" 'BEGIN {
    printf "| Trend model after 24 h of 1 s polls (86 400), filled directly: heap it holds | %.0f KiB | | | %.0f KiB (100 000 polls of 32 bytes) and the page rounding of its one block |\n", m, b }'
for row in "BM_TrendRefreshDayMinute:Trend window after 24 h of polls, lines laid out and painted: last minute (at every poll)" \
           "BM_TrendRefreshDayAll:Trend window after 24 h of polls, lines laid out and painted: whole day (once a pixel, about every 2 min)"; do
    ms=$(micro "${row%%:*}" real_time)
    awk -v t="${row#*:}" -v ms="$ms" 'BEGIN { printf "| %s | %.2f ms | | | |\n", t, ms }'
done
awk -v cpu="$(micro BM_TrendFollowPoll cpu_time)" -v floor="$(micro BM_TrendFollowFloor cpu_time)" 'BEGIN {
    printf "| Trend window following the last minute at 1 s, 24 h of polls kept: a poll appended, the window refreshed and painted (CPU) | %.2f ms | %.2f ms (the same lines and a grid painted by a plain widget) | %.1fx | <= 1 ms |\n", cpu, floor, cpu / floor }'
awk -v ms="$(micro BM_TrendShowAllDay real_time)" 'BEGIN {
    printf "| \"全部\" pressed with 24 h of polls: the day thinned, laid out and painted | %.1f ms | | | <= 16 ms |\n", ms }'
awk -v ms="$(micro BM_TrendCursorDay real_time)" 'BEGIN {
    printf "| The mouse moved over 24 h of polls shown whole: the cursor read from the model and painted | %.2f ms | | | well under 16 ms |\n", ms }'
awk -v median="$(micro "BM_CsvAppend/iterations:100000" real_time)" \
    -v p="$(micro "BM_CsvAppend/iterations:100000" p999_us)" \
    -v longest="$(micro "BM_CsvAppend/iterations:100000" longest_us)" 'BEGIN {
    printf "| CSV recording, 100 000 rows appended (median of 3 runs): mean / 99.9th percentile / longest append | %.1f us / %.1f us / %.0f us | | | a poll never waits on the disk |\n", median, p, longest }'
for row in "BM_ReplyCycleChannel:One request and reply (channel 1): submitted, read on arrival, decoded at its last byte, logged" \
           "BM_ReplyCycleReadAll:The same for a read-all" \
           "BM_ReadAllDecode:Read-all decode alone" \
           "BM_ReplyCycleWindow:A click on 读取所有 to its values through the real window (boxes and monitor box)"; do
    us=$(micro "${row%%:*}" real_time)
    target=""
    [[ "${row%%:*}" == BM_ReplyCycleChannel || "${row%%:*}" == BM_ReplyCycleReadAll ]] && target="< 50 us"
    awk -v t="${row#*:}" -v us="$us" -v target="$target" 'BEGIN { printf "| %s | %.2f us | | | %s |\n", t, us, target }'
done
recording_median() { for run in $(seq "$recording_runs"); do value "$1" "$work/recording-$2-$run.$3"; done | median; }
awk -v loaded="$(recording_median loaded_ms load out)" -v read="$(recording_median read_ms read out)" \
    -v load_wall="$(recording_median wall_s load time)" -v read_wall="$(recording_median wall_s read time)" \
    -v load_peak="$(recording_median peak_kib load time)" -v read_peak="$(recording_median peak_kib read time)" \
    -v polls="$(value polls "$work/recording-load-1.out")" \
    -v mib="$(stat -c %s "$work/recording.csv")" -v runs="$recording_runs" 'BEGIN {
    printf "| Recording of 1 000 000 rows (%.0f MiB, %d polls) opened for review, median of %d: to the loaded model / whole process, peak memory | %.0f ms / %.2f s, %.1f MiB | %.0f ms / %.2f s, %.1f MiB (its bytes read, line ends counted) | +%.1f MiB (the model: %.1f MiB) | the file never held: floor + 32 bytes a poll + 4 MiB |\n", mib / 1048576, polls, runs, loaded, load_wall, load_peak / 1024, read, read_wall, read_peak / 1024, (load_peak - read_peak) / 1024, polls * 32 / 1048576 }'
awk -v painted="$(recording_median painted_ms review out)" -v loaded="$(recording_median loaded_ms review out)" \
    -v peak="$(recording_median peak_kib review time)" -v runs="$recording_runs" 'BEGIN {
    printf "| The same recording to its review window painted (the window made over the model, shown and painted), median of %d: from the request / of it the window | %.0f ms / %.0f ms, peak %.1f MiB | | | |\n", runs, painted, painted - loaded, peak / 1024 }'
awk -v n="$(micro "BM_PortListOpen/20" listed)" -v ms="$(micro "BM_PortListOpen/20" real_time)" \
    -v plain="$(micro "BM_PlainListOpen/20" real_time)" 'BEGIN {
    printf "| Port list opened with 20 adapters present (rescan, 100 numbers tried, %d listed) | %.2f ms | %.2f ms (a list of 20 without rescan) | | < 20 ms |\n", n, ms, plain }'
