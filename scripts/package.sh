#!/usr/bin/env bash
# Builds the Debian package of the tool and the simulator: a release build without the tests,
# with Debian's compiler and linker flags (all hardening on) and no run path in the installed
# programs (they link only the system's libraries), then CPack, then lintian. Prints lintian's
# findings, if any, and the path of the .deb, which installs with `sudo apt-get install ./<file>`.
# Fails when lintian reports an error.
# Usage: scripts/package.sh [build-directory]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-package}"

# file: CPack's scan of the programs for the libraries they need; lintian: the package check;
# dpkg-dev: dpkg-buildflags, Debian's compiler and linker flags.
"$root/scripts/install-packages.sh" file lintian dpkg-dev

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" -DCMAKE_SKIP_INSTALL_RPATH=ON >/dev/null
rm -f "$build"/qx40tool_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/qx40tool_*.deb)"
lintian --fail-on error "$deb" >&2
echo "$deb"
