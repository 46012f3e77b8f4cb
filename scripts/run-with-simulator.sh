#!/usr/bin/env bash
# Set-up and build, then the tool against the built-in module simulator: the simulator's
# pseudo-terminal is port COM1 at 9600 bits/s in a throw-away settings store (the user's own
# settings are untouched). The simulator stops when the tool exits.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh" "$build"

work="$(mktemp -d)"
sim_pid=""
cleanup() {
    [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/sim/qx40sim" --link "$work/ttyQX40" "$@" >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/sim.out" ]] && break
    sleep 0.1
done
echo "simulator on $(head -n1 "$work/sim.out") (COM1)"

mkdir -p "$work/config/qx40tool"
cat >"$work/config/qx40tool/qx40tool.conf" <<CONF
[Config]
ComPort=0
Baudrate=5

[Ports]
COM1=$work/ttyQX40
CONF

XDG_CONFIG_HOME="$work/config" "$build/app/qx40tool"
