#!/usr/bin/env bash
# Real-time soak, not part of CI: the real window reads all temperatures from the module
# simulator every second for the given time (default 600 s). It fails when a read is not decoded
# or resident memory grows by 1 MB or more after the first minute. With SOAK_SANITIZE=1 it runs
# the AddressSanitizer build instead, whose leak check at exit must stay silent; its memory
# figures are the sanitizer's, not the tool's, so they are reported and not judged.
# Usage: scripts/soak.sh [seconds]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
if [[ "${SOAK_SANITIZE:-0}" == 1 ]]; then
    build="$root/build-asan"
    "$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DQX40_SANITIZE=ON
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    allowed=0
else
    build="${BUILD_DIR:-$root/build}"
    "$root/scripts/setup.sh" "$build"
    allowed=1024
fi

config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$config" "$build/tests/soak_realtime" "$seconds" 60 "$allowed"
