#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# and runs each for the given number of seconds from its seed corpus in fuzz/corpus/<target>/.
# Any crash, sanitizer report, leak or broken invariant fails the run; libFuzzer then leaves the
# input in the work folder as crash-*, leak-* or timeout-* (reproduce: build-fuzz/fuzz/<target>
# <that file>).
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
# A long run, e.g. an hour per target on all cores:
#   FUZZ_JOBS=$(nproc) scripts/fuzz.sh 3600
# New inputs found are kept in build-fuzz/corpus/<target>/, never in the repository's seeds.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-30}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_hexcommand fuzz_replycycle fuzz_ccomm fuzz_simrequest fuzz_textencoders fuzz_rfc2217 fuzz_recording)
jobs="${FUZZ_JOBS:-1}"
parallel=()
((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")

"$root/scripts/install-packages.sh" clang libclang-rt-14-dev llvm-14

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQX40_FUZZ=ON -DQX40_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    work="$build/findings/$target"
    mkdir -p "$corpus" "$work"
    log="$work/run.log"
    echo "== $target: ${seconds}s"
    if (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            "${parallel[@]}" \
            "$corpus" "$root/fuzz/corpus/$target") >"$log" 2>&1; then
        grep -h -E '^#[0-9]+[[:space:]]+DONE' "$log" "$work"/fuzz-*.log 2>/dev/null | tail -n "$jobs" || true
    else
        failed=1
        echo "$target: FINDING (log: $log)"
        tail -n 40 "$log"
        ls "$work" | grep -E '^(crash|leak|timeout|oom)-' || true
    fi
done
exit "$failed"
