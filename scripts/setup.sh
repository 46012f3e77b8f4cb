#!/usr/bin/env bash
# Installs what the build needs on Debian 12, configures and builds: everything (the tool, the
# simulator and the tests), or only the targets named with --target.
# Usage: scripts/setup.sh [--target NAME]... [build-directory] [extra cmake arguments...]
# The build runs as many jobs as ninja picks for this machine; CMAKE_BUILD_PARALLEL_LEVEL=N caps it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=()
while [[ "${1:-}" == --target ]]; do
    [[ $# -ge 2 ]] || { echo "setup.sh: --target needs a target name" >&2; exit 2; }
    targets+=(--target "$2")
    shift 2
done
build="${1:-$root/build}"
shift || true

# qt6-charts-dev: the trend window of the continuous acquisition; its CMake configuration needs
# Qt OpenGL's, libqt6opengl6-dev, which qt6-base-dev only recommends (a machine that installs no
# Recommends lacks it). qt6-translations-l10n: Qt's own texts (file dialogs, context menus) in
# Chinese. qt6-tools-dev and qt6-l10n-tools: Qt Linguist's CMake functions and its lupdate and
# lrelease, which compile the English translation into the programs. ser2net: the device server
# in front of the simulator in the end-to-end tests of network ports.
packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev
          libgl-dev libxkbcommon-dev fonts-arphic-uming qt6-translations-l10n
          qt6-tools-dev qt6-l10n-tools ser2net)

"$root/scripts/install-packages.sh" "${packages[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" "${targets[@]}"
