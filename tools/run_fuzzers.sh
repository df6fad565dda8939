#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour sanitizers) in build-fuzz,
# replays every kept regression input, then fuzzes each target for a bounded time from its seed
# corpus. Exits non-zero when a regression input fails or a target finds a crash; the crashing
# input is left in build-fuzz/fuzz-artifacts/ (copy it to fuzz/regressions/<target>/ once fixed).
#
#   tools/run_fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]     (default 20 s, every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KUOPPALA_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-20}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
# A fixed seed makes a run repeatable: a slower machine runs a prefix of the same inputs.
# Set KUOPPALA_FUZZ_SEED to explore further (0 lets libFuzzer pick one).
seed=${KUOPPALA_FUZZ_SEED:-1}

cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKUOPPALA_FUZZ=ON -DKUOPPALA_SANITIZE=ON \
    -DKUOPPALA_TESTS=OFF -DKUOPPALA_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$jobs" >/dev/null

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

# Inputs larger than libFuzzer's default of 4096 bytes where the files really are larger.
max_len() {
    case "$1" in
        memory_image_fuzz) echo 60000 ;;
        listing_cutter_fuzz) echo 16384 ;;
        *) echo 4096 ;;
    esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

# One target: the regression inputs one by one, then the timed run. Writes its verdict to the log.
run_target() {
    local target=$1 binary="$build/fuzz/$1" log="$logs/$1.log"
    local regressions="$root/fuzz/regressions/$target" seeds="$root/fuzz/corpus/$target"
    local work="$build/fuzz-corpus/$target"
    mkdir -p "$work" "$seeds"
    : >"$log"
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        if ! "$binary" "$regressions"/* >>"$log" 2>&1; then
            echo "FAILED $target: a regression input fails again" >>"$log"
            return 1
        fi
    fi
    if ! "$binary" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$(max_len "$target")" -artifact_prefix="$artifacts/$target-" \
        -print_final_stats=1 "$work" "$seeds" >>"$log" 2>&1; then
        echo "FAILED $target: crash found (input in $artifacts)" >>"$log"
        return 1
    fi
    echo "ok $target" >>"$log"
}

failed=0
running=0
for target in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/$target" ]; then
        echo "no such fuzz target: $target" >&2
        exit 2
    fi
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

for target in "${targets[@]}"; do
    log="$logs/$target.log"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    verdict=$(tail -n 1 "$log")
    echo "$verdict${runs:+ ($runs runs)}"
    case "$verdict" in
        FAILED*) grep -E 'ERROR|fuzz check failed|runtime error|SUMMARY' "$log" | head -n 5 | sed 's/^/    /' ;;
    esac
done
exit "$failed"
