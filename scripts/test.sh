#!/usr/bin/env bash
# Builds VELKORN and runs every stage of its tests: the tests with ctest, the fuzz
# targets on their fixed runs, the tests again under the sanitizers, and a short
# run of every benchmark. Each stage runs whatever the one before it gave, and
# its result is printed at the end, naming every test ctest skipped; the exit
# status is 1 if any stage failed. Before all that it checks that the machine
# has everything the tests use, and stops at once if not.
# Parallelism is the number of cores this process may use (its affinity mask, as
# nproc tells).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

results=()
failed=0
# stage NAME COMMAND...: runs the command as one stage and keeps its result. A
# test that ctest skipped (its return code 77, a requirement missing) is named
# in the result, so that what did not run is never heard of as passed.
stage() {
    local name=$1 started=$SECONDS log status skipped
    shift
    echo "== stage: $name"
    log=$(mktemp)
    "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    skipped=$(sed -n -E 's/^[[:space:]]*[0-9]+ - (.*[^[:space:]])[[:space:]]+\(Skipped\)$/\1/p' "$log" | paste -sd ' ' -)
    rm -f "$log"
    if [ "$status" -eq 0 ]; then
        results+=("$name: passed ($((SECONDS - started)) s)${skipped:+, skipped: $skipped}")
    else
        results+=("$name: FAILED ($((SECONDS - started)) s)${skipped:+, skipped: $skipped}")
        failed=1
    fi
}

echo "== what the tests need"
if ! scripts/test-needs.sh; then
    echo "== not run: this machine lacks what the tests use"
    exit 1
fi

stage "build" scripts/build.sh
if [ "$failed" -eq 0 ]; then
    stage "tests" ctest --test-dir build --output-on-failure -j "$jobs"
else
    results+=("tests: not run, the build failed")
fi
stage "fuzz targets" scripts/hardening.sh fuzz
stage "tests under the sanitizers" scripts/hardening.sh sanitizers
stage "benchmark smoke runs" scripts/hardening.sh benchmarks

echo "== results on $jobs cores"
printf '%s\n' "${results[@]}"
exit "$failed"
