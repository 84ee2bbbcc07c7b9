#!/usr/bin/env bash
# Display throughput of the built program against a program that writes the same
# bytes with one write(2) per byte: a Shift-JIS text (50 MB unless a size in MB
# is given) shown (a) with the error stream redirected to a file and (b) through
# a pseudo-terminal whose other end is drained. Prints both ratios (reference
# time / program time: 1.0 is as fast as the reference) and the program's peak
# memory. VELKORN_BENCH_ROUNDS sets how many rounds each figure is the best of.
#
#   bench/run.sh [path/to/velkorn] [size-in-MB]
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
megabytes=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -O2 -o "$work/reference_writer" bench/reference_writer.cpp
g++ -O2 -o "$work/throughput" bench/throughput.cpp -lutil

# The sample text, repeated to the size asked for.
text="$work/text.txt"
target=$((megabytes * 1024 * 1024))
while [ "$(stat -c %s "$text" 2>/dev/null || echo 0)" -lt "$target" ]; do
    cat samples/sample.txt >>"$text"
    [ "$(stat -c %s "$text")" -gt 1000000 ] && break
done
chunk="$work/chunk.txt"
mv "$text" "$chunk"
while [ "$(stat -c %s "$text" 2>/dev/null || echo 0)" -lt "$target" ]; do
    cat "$chunk" >>"$text"
done
truncate -s "$target" "$text"
echo "text: $(stat -c %s "$text") bytes of Shift-JIS"

measure() {  # mode command...: prints "seconds peak_kb"
    local mode=$1
    shift
    "$work/throughput" "$mode" "$work/shown" "$@"
}

rounds=${VELKORN_BENCH_ROUNDS:-3}
for mode in file pty; do
    # The best of a few rounds, taken in turn, so that other load on the machine
    # weighs on both sides alike.
    ref_s=999999 prog_s=999999 prog_kb=0
    for ((round = 0; round < rounds; round++)); do
        read -r s _ _ < <(measure "$mode" "$work/reference_writer" "$text")
        ref_s=$(awk -v a="$ref_s" -v b="$s" 'BEGIN { print (b < a) ? b : a }')
        read -r s kb _ < <(measure "$mode" "$velkorn" 999 "$text")
        prog_s=$(awk -v a="$prog_s" -v b="$s" 'BEGIN { print (b < a) ? b : a }')
        [ "$kb" -gt "$prog_kb" ] && prog_kb=$kb
    done
    if [ "$mode" = file ]; then
        # The record holds the reference's bytes, between the start screen and the
        # 10 bytes of the closing sequence.
        "$work/throughput" file "$work/reference_shown" "$work/reference_writer" "$text" >/dev/null
        head -c -10 "$work/shown" | tail -c "$(stat -c %s "$work/reference_shown")" >"$work/program_part"
        cmp -s "$work/reference_shown" "$work/program_part" ||
            echo "note: the redirected record does not hold the reference's bytes" >&2
    fi
    ratio=$(awk -v r="$ref_s" -v p="$prog_s" 'BEGIN { printf "%.3f", r / p }')
    echo "($mode) reference ${ref_s}s, velkorn ${prog_s}s: ratio $ratio; velkorn peak ${prog_kb} KB"
done
