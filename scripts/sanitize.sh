#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (gcc) in a build folder
# of its own and runs the whole test suite there; any sanitizer report fails its test. Leak
# checking is on for every test; the few leaks of system libraries that widget tests trip are
# suppressed, narrowly, in tests/lsan.supp.
# Usage: scripts/sanitize.sh [build-directory]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-asan}"

"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DQX40_SANITIZE=ON -DQX40_WERROR=ON

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
