#!/usr/bin/env bash
# Builds VELKORN and runs every stage of its tests: the tests with ctest, the fuzz
# targets on their fixed runs, the tests again under the sanitizers, and a short
# run of every benchmark. Each stage runs whatever the one before it gave, and
# its result is printed at the end; the exit status is 1 if any stage failed.
# Parallelism is the number of cores this process may use (its affinity mask, as
# nproc tells).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

results=()
failed=0
# stage NAME COMMAND...: runs the command as one stage and keeps its result.
stage() {
    local name=$1 started=$SECONDS
    shift
    echo "== stage: $name"
    if "$@"; then
        results+=("$name: passed ($((SECONDS - started)) s)")
    else
        results+=("$name: FAILED ($((SECONDS - started)) s)")
        failed=1
    fi
}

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
