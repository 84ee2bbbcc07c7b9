#!/usr/bin/env bash
# Hardening checks, run by scripts/test.sh after the main tests:
#  fuzz        every libFuzzer target (fuzz/) replays its kept regression inputs,
#              then fuzzes from its seed corpus for a fixed number of runs from a
#              fixed seed, so that one commit gives one result on any machine
#              (VELKORN_FUZZ_RUNS, default 20000 each; 0 only replays);
#  sanitizers  the tests are built again under AddressSanitizer and
#              UndefinedBehaviorSanitizer (build-asan/) and run with ctest;
#  benchmarks  every benchmark script runs once on the least work it takes (the
#              smallest text, one pair), on the programs scripts/build.sh built,
#              so that a benchmark that no longer runs or no longer prints its
#              figures is found; the figures themselves are not judged.
# With no argument, fuzz and sanitizers. Fuzzing for a length of time: fuzz/long_run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
runs=${VELKORN_FUZZ_RUNS:-20000}
seed=${VELKORN_FUZZ_SEED:-1}

# fixed_course COMMAND...: the command with address randomisation off and an
# environment of its own, so that a fuzzer's run depends on its input alone.
# Where the kernel refuses to turn randomisation off, the run goes on and says so.
fixed_course() {
    local -a quiet_env=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8)
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        "${quiet_env[@]}" setarch "$(uname -m)" -R "$@"
    else
        echo "address randomisation could not be turned off: this run may differ from the next" >&2
        "${quiet_env[@]}" "$@"
    fi
}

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
        : >"$log"
        options=(-timeout=10 -rss_limit_mb=2048 "-artifact_prefix=build-fuzz/crashes/$name-")
        [ -f "fuzz/$name.dict" ] && options+=("-dict=fuzz/$name.dict")

        regressions=()
        if [ -d "fuzz/regressions/$name" ]; then
            while IFS= read -r -d '' f; do regressions+=("$f"); done \
                < <(find "fuzz/regressions/$name" -type f -print0 | sort -z)
        fi
        if [ ${#regressions[@]} -gt 0 ] && ! "$target" "${options[@]}" "${regressions[@]}" >>"$log" 2>&1; then
            echo "fuzz_$name: a kept regression input fails again"
            tail -n 40 "$log"
            failed=1
            continue
        fi
        if [ "$runs" -gt 0 ]; then
            # New inputs go to a scratch corpus: the seeds in fuzz/corpus stay as
            # committed. The run is the same every time only when nothing of the
            # moment reaches the fuzzer's choices: addresses (compared values
            # steer its mutations: no address randomisation, and one environment
            # and one command line, which place the stack), the clock (no reading
            # of the corpus folder again each second) and names made at random
            # (the scratch folder has a fixed one).
            scratch=build-fuzz/scratch/$name
            rm -rf "$scratch" && mkdir -p "$scratch"
            if ! fixed_course "$target" "${options[@]}" -seed="$seed" -runs="$runs" -reload=0 -print_final_stats=1 \
                    "$scratch" "fuzz/corpus/$name" >>"$log" 2>&1; then
                echo "fuzz_$name: found a fault; the input is in build-fuzz/crashes/ (keep it in fuzz/regressions/$name/ once fixed)"
                tail -n 60 "$log"
                failed=1
            else
                done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
                added=$(find "$scratch" -type f | wc -l)
                echo "fuzz_$name: ${#regressions[@]} regression inputs replayed, ${done_runs:-0} runs, $added inputs added, no fault"
            fi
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

# smoke NAME PATTERN COMMAND...: runs one benchmark; it passes when it ends with
# status 0 and every line of PATTERN (extended regular expressions) matches a
# line of what it printed.
smoke() {
    local name=$1 patterns=$2 started=$SECONDS log
    shift 2
    log=build/bench-smoke/$name.log
    local status=0 pattern
    "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$name: FAILED (status $status)"
        tail -n 30 "$log"
        return 1
    fi
    while IFS= read -r pattern; do
        if ! grep -qE -- "$pattern" "$log"; then
            echo "$name: FAILED: printed no line like /$pattern/"
            tail -n 30 "$log"
            return 1
        fi
    done <<<"$patterns"
    echo "$name: ran in $((SECONDS - started)) s and printed its figures"
}

benchmark_smoke_runs() {
    echo "== benchmark smoke runs (least work each; the figures are not judged)"
    local program=build/velkorn failed=0 scratch
    [ -x "$program" ] && [ -d build/bench ] || { echo "build/velkorn and build/bench/ are missing: run scripts/build.sh"; return 1; }
    mkdir -p build/bench-smoke
    scratch=$(mktemp -d)
    smoke run '^\(null\) .*ratio [0-9.]+
^\(file\) .*ratio [0-9.]+
^\(pty\) .*ratio [0-9.]+ \(pairs' \
        env VELKORN_BENCH_PAIRS=1 VELKORN_BENCH_CALLGRIND=0 bench/run.sh "$program" 256K || failed=1
    smoke paragraph_throughput '^sample +[0-9.]+ \([0-9.]+-[0-9.]+\)
^a-runs +[0-9.]+ \(
^no-indent +[0-9.]+ \(' \
        bench/paragraph_throughput.sh "$program" 256K 1 0 || failed=1
    smoke encoding_detection '^\| Shift-JIS \| [0-9.]+ %
^\| ISO-2022-JP \| [0-9.]+ %' \
        bench/encoding_detection.sh "$program" 1 1 1 || failed=1
    # The lexicon's benchmark leaves its list of words where it runs.
    smoke short_text_detection '^\| utf8 \| [0-9]+/[0-9]+ \|
^\| sjis_also_utf8 \| [0-9]+/[0-9]+ \|' \
        bench/short_text_detection.sh "$program" || failed=1
    smoke lexicon 'with the cache: first answer after [0-9.]+ ms
no initialism: [0-9]+ occurrences, [0-9]+ with a reading' \
        env -C "$scratch" VELKORN_BENCH_PAIRS=1 VELKORN_BUILD_DIR="$PWD/build" "$PWD/bench/lexicon.sh" || failed=1
    smoke melody 'notes: [0-9]+, length error median [0-9.]+ ms
during 1 s at the continue prompt: [0-9.]+ ms' \
        env VELKORN_BENCH_LOADED=0 bench/melody.sh "$program" 1 1 || failed=1
    smoke voice_units '^all +[0-9]+ +[0-9]+
^silence after a sentence.*: [0-9]+ ms' \
        bench/voice_units.sh build || failed=1
    smoke voice_words 'Latin word occurrences: [0-9]+ said as words
^url: [0-9]+ distinct
^sample of [0-9]+ lines with Latin text: speech' \
        env VELKORN_BENCH_ADDRESSES=1 bench/voice_words.sh build 3000 || failed=1
    smoke start_prompt 'the difference within each pair: median [0-9.]+ ms
to the text on the screen: median [0-9.]+ ms' \
        bench/start_prompt.sh "$program" 1 || failed=1
    smoke voice 'first piece from quiet of 1 paragraphs.*median [0-9.]+ ms' \
        bench/voice.sh "$program" 5 1 "" first || failed=1
    rm -rf "$scratch"
    return "$failed"
}

case ${1:-all} in
fuzz) fuzz_targets ;;
sanitizers) sanitized_tests ;;
benchmarks) benchmark_smoke_runs ;;
all) status=0; fuzz_targets || status=1; sanitized_tests || status=1; exit "$status" ;;
*) echo "usage: scripts/hardening.sh [fuzz | sanitizers | benchmarks]" >&2; exit 2 ;;
esac
