#!/usr/bin/env bash
# Set-up and a build of the two programs it starts (the tests are left to scripts/test.sh), then
# the tool against the built-in module simulator: the simulator's pseudo-terminal is port COM1 at
# 9600 bits/s in a throw-away settings store (the user's own settings are untouched). The
# simulator stops when the tool exits.
# Simulator options given on the command line replace the default ones, which keep the trend
# window lively: channel 2 rises by 0.5 degrees a second, channel 5 falls by 0.2 and is at fault
# from 20 s to 30 s, channel 7 jumps by 5 degrees after 30 s, and every 45th reply is lost (an odd
# number, so the polls' two requests take turns at it).
set -euo pipefail

lively=(--ramp 2:0.5 --ramp 5:-0.2 --fault-for 5:20:30 --step 7:30:5 --drop-every 45)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh" --target qx40tool --target qx40sim "$build"

source "$root/scripts/simulator.sh"

work="$(mktemp -d)"
background_pids=()
cleanup() {
    for pid in "${background_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

(($#)) || set -- "${lively[@]}"
start_simulator "$build" "$work/ttyQX40" "$@"
echo "simulator on $(head -n1 "$work/ttyQX40.out") (COM1)"
write_tool_settings "$work/config" "$work/ttyQX40"

XDG_CONFIG_HOME="$work/config" "$build/app/qx40tool"
