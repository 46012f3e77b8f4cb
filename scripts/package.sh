#!/usr/bin/env bash
# Builds the Debian package of the tool and the simulator: a release build without the tests,
# then CPack. Prints the path of the .deb, which installs with `sudo apt-get install ./<file>`.
# Usage: scripts/package.sh [build-directory]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-package}"

"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/qx40tool_*.deb
