#!/usr/bin/env bash
# Long fuzzing runs: fuzz/long_run.sh [seconds per target] [target ...]
# Builds the targets into build-fuzz/ and runs each in turn (all of them when none
# is named: text_file, console_model, ...) for the given seconds (default 3600),
# in as many processes as there are cores (VELKORN_FUZZ_JOBS to set), going on
# past a fault. The growing
# corpus of each target lives in build-fuzz/long/<target>/, seeded from
# fuzz/corpus/<target>/; faults land in build-fuzz/crashes/. With
# VELKORN_FUZZ_MERGE=1 the inputs that add coverage are merged back into
# fuzz/corpus/<target>/ at the end, to be committed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in build-fuzz/fuzz_*; do targets+=("${t##*/fuzz_}"); done
fi

mkdir -p build-fuzz/crashes
for name in "${targets[@]}"; do
    target=build-fuzz/fuzz_$name
    [ -x "$target" ] || { echo "no fuzz target $name" >&2; exit 2; }
    work=build-fuzz/long/$name
    mkdir -p "$work"
    options=(-timeout=10 -rss_limit_mb=4096 "-artifact_prefix=build-fuzz/crashes/$name-")
    [ -f "fuzz/$name.dict" ] && options+=("-dict=fuzz/$name.dict")
    echo "== fuzz_$name for $seconds s"
    "$target" "${options[@]}" -fork="${VELKORN_FUZZ_JOBS:-$(nproc)}" -ignore_crashes=1 -max_total_time="$seconds" \
        "$work" "fuzz/corpus/$name" 2>&1 | grep -E '^#[0-9]+: .*cov:|crash|ERROR|SUMMARY' | tail -n 1 || true
    if [ "${VELKORN_FUZZ_MERGE:-0}" = 1 ]; then
        "$target" -merge=1 "fuzz/corpus/$name" "$work" >/dev/null 2>&1
    fi
done
found=$(find build-fuzz/crashes -type f | wc -l)
echo "faults kept in build-fuzz/crashes: $found"
[ "$found" -eq 0 ]
