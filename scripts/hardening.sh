#!/usr/bin/env bash
# Hardening checks, run by scripts/test.sh after the main tests:
#  fuzz        every libFuzzer target (fuzz/) replays its kept regression inputs,
#              then fuzzes from its seed corpus for a fixed number of runs from a
#              fixed seed, so that one commit gives one result on any machine
#              (VELKORN_FUZZ_RUNS, default 20000 each; 0 only replays);
#  sanitizers  the tests are built again under AddressSanitizer and
#              UndefinedBehaviorSanitizer (build-asan/) and run with ctest.
# With no argument, both. Fuzzing for a length of time: fuzz/long_run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
runs=${VELKORN_FUZZ_RUNS:-20000}
seed=${VELKORN_FUZZ_SEED:-1}

fuzz_targets() {
    echo "== fuzz targets ($runs runs each from seed $seed)"
    cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build build-fuzz -j "$jobs" >/dev/null
    mkdir -p build-fuzz/crashes build-fuzz/logs
    local failed=0 target name log options regressions f scratch done_runs
    for target in build-fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        name=${target##*/fuzz_}
        log=build-fuzz/logs/$name.log
        options=(-timeout=10 -rss_limit_mb=2048 "-artifact_prefix=build-fuzz/crashes/$name-")
        [ -f "fuzz/$name.dict" ] && options+=("-dict=fuzz/$name.dict")

        regressions=()
        if [ -d "fuzz/regressions/$name" ]; then
            while IFS= read -r -d '' f; do regressions+=("$f"); done \
                < <(find "fuzz/regressions/$name" -type f -print0 | sort -z)
        fi
        if [ ${#regressions[@]} -gt 0 ] && ! "$target" "${options[@]}" "${regressions[@]}" >"$log" 2>&1; then
            echo "fuzz_$name: a kept regression input fails again"
            tail -n 40 "$log"
            failed=1
            continue
        fi
        if [ "$runs" -gt 0 ]; then
            # New inputs go to a scratch corpus: the seeds in fuzz/corpus stay as committed.
            scratch=$(mktemp -d)
            if ! "$target" "${options[@]}" -seed="$seed" -runs="$runs" -print_final_stats=1 \
                    "$scratch" "fuzz/corpus/$name" >>"$log" 2>&1; then
                echo "fuzz_$name: found a fault; the input is in build-fuzz/crashes/ (keep it in fuzz/regressions/$name/ once fixed)"
                tail -n 60 "$log"
                failed=1
            else
                done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
                echo "fuzz_$name: ${#regressions[@]} regression inputs replayed, ${done_runs:-0} runs, no fault"
            fi
            rm -rf "$scratch"
        else
            echo "fuzz_$name: ${#regressions[@]} regression inputs replayed"
        fi
    done
    return "$failed"
}

sanitized_tests() {
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S . -B build-asan -DVELKORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-asan -j "$jobs" >/dev/null
    # libfaketime is preloaded into the program by the timer tests: ASan must not
    # insist on coming first.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:verify_asan_link_order=0} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

case ${1:-all} in
fuzz) fuzz_targets ;;
sanitizers) sanitized_tests ;;
all) status=0; fuzz_targets || status=1; sanitized_tests || status=1; exit "$status" ;;
*) echo "usage: scripts/hardening.sh [fuzz | sanitizers]" >&2; exit 2 ;;
esac
