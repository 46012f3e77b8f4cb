#!/usr/bin/env bash
# Checks that a newcomer's set-up works: a clean clone of this repository's committed HEAD on a
# minimal Debian 12 that installs no Recommends (debootstrap into a throw-away folder, then a
# chroot), where scripts/setup.sh installs what it needs and builds the three programs, which then
# start. Everything it made, mounts included, is undone on exit, also on failure or interruption.
# Needs root and Debian's package mirror (the one this machine's apt uses).
# Usage: scripts/check-fresh-setup.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[[ $(id -u) -eq 0 ]] || { echo "check-fresh-setup.sh: needs root (debootstrap, chroot)" >&2; exit 2; }

"$root/scripts/install-packages.sh" debootstrap git

# The mirror of this machine's own Debian entries, so the chroot gets the same packages.
mirror="$(grep -h -E '^[[:space:]]*(URIs:|deb[[:space:]])' /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list 2>/dev/null | grep -o -E 'https?://[^[:space:]]+/debian/?([[:space:]]|$)' \
    | head -n1 | tr -d '[:space:]' || true)"
mirror="${mirror:-http://deb.debian.org/debian}"

work="$(mktemp -d "${TMPDIR:-/tmp}/qx40-fresh-setup.XXXXXX")"
target="$work/debian"
mounted=()
step_group=""
# Runs a long step (the download, the build) in a process group of its own, so that an
# interruption of this script ends the whole step, not just its first process, before cleaning up.
run_step() {
    setsid "$@" &
    step_group=$!
    local status=0
    wait "$step_group" || status=$?
    step_group=""
    return "$status"
}
cleanup() {
    local status=$?
    if [[ -n "$step_group" ]]; then
        kill -TERM -- "-$step_group" 2>/dev/null || true
        wait "$step_group" 2>/dev/null || true
    fi
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    # Never follows a mount left behind into the host's own tree.
    if ! grep -q " $work/" /proc/mounts; then
        rm -rf --one-file-system "$work"
    else
        echo "check-fresh-setup.sh: mounts left under $work, not removed" >&2
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
echo "== debootstrap bookworm from $mirror"
run_step debootstrap --variant=minbase bookworm "$target" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log" >&2
    exit 1
}
printf 'APT::Install-Recommends "false";\nAPT::Install-Suggests "false";\n' \
    >"$target/etc/apt/apt.conf.d/90no-recommends"
cp /etc/resolv.conf "$target/etc/resolv.conf"
mount -t proc proc "$target/proc" && mounted+=("$target/proc")
mount --bind /dev "$target/dev" && mounted+=("$target/dev")
mount -t sysfs sysfs "$target/sys" && mounted+=("$target/sys")

echo "== clean clone of $(git -C "$root" rev-parse --short HEAD)"
git clone --quiet --no-hardlinks "$root" "$target/src"

echo "== scripts/setup.sh in the chroot"
run_step chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
    bash -c 'cd /src && scripts/setup.sh --target qx40tool --target qx40ctl --target qx40sim build \
        >/tmp/setup.log 2>&1 || { tail -n 40 /tmp/setup.log >&2; exit 1; }
        QT_QPA_PLATFORM=offscreen build/app/qx40tool --version
        build/ctl/qx40ctl --version
        build/sim/qx40sim --help >/dev/null'
echo "== fresh set-up built and started the programs in $((SECONDS - start)) s"
