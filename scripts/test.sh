#!/usr/bin/env bash
# Set-up, build and the whole test suite (widget tests on the offscreen platform; end-to-end
# tests against the module simulator on pseudo-terminals).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

"$root/scripts/setup.sh" "$build" -DQX40_WERROR=ON
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
