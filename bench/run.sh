#!/usr/bin/env bash
# Display throughput of the built program against a program that writes the same
# bytes with one write(2) each, the least a byte-by-byte display can do: a Shift-JIS text (50 MB unless a size in MB
# is given) shown with the error stream going (a) to /dev/null, where nothing but
# the two programs' own work counts, (b) to a regular file and (c) through a
# pseudo-terminal whose other end is drained. To a terminal the program writes a
# double-byte character in one write, so there the reference does too: both
# sides make the same writes. Each figure is the median, over
# interleaved pairs (reference and program one after the other, the order
# swapped every pair), of reference time / program time: 1.0 is as fast as the
# reference. The spread is the lowest and highest pair. The same ratio of the
# processor time each used (user and system) follows, which other load on the
# machine sways less. Both run pinned to one core when taskset can do it. Prints
# the program's peak memory too.
#
#   bench/run.sh [path/to/velkorn] [size-in-MB, or in KB as 256K]
#
# The yardstick and the runner are built with the program (build/bench/).
# VELKORN_BENCH_PAIRS sets the number of pairs per figure (5); VELKORN_BENCH_CPU
# the core to pin to (the last one); VELKORN_BENCH_DESTINATIONS which of null,
# file and pty are measured (all three); VELKORN_BENCH_CALLGRIND=0 leaves out the
# instruction counts. With valgrind installed it also counts the
# instructions each program runs per byte of text under callgrind, to /dev/null:
# the difference between 2 MB and 1 MB of the text, so that the start is left out.
# That figure does not depend on the machine's load.
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
megabytes=${2:-50}
pairs=${VELKORN_BENCH_PAIRS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench=$(dirname "$velkorn")/bench
for program in reference_writer throughput; do
    [ -x "$bench/$program" ] || { echo "$bench/$program is missing: scripts/build.sh builds it" >&2; exit 1; }
done

# The sample text, repeated to the size asked for.
text="$work/text.txt"
# A size in MB, or in KB with a K after it (256K): a smoke run's text.
case $megabytes in
*K) target=$((${megabytes%K} * 1024)) ;;
*) target=$((megabytes * 1024 * 1024)) ;;
esac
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

cpu=${VELKORN_BENCH_CPU:-$(($(nproc) - 1))}
pin=()
if taskset -c "$cpu" true 2>/dev/null; then
    pin=(taskset -c "$cpu")
    where="pinned to core $cpu"
else
    where="not pinned (no taskset)"
fi
echo "text: $(stat -c %s "$text") bytes of Shift-JIS; $pairs interleaved pairs per figure, $where"

measure() {  # mode destination command...: prints "seconds peak_kb drained cpu_seconds"
    local mode=$1 destination=$2
    shift 2
    "${pin[@]}" "$bench/throughput" "$mode" "$destination" "$@"
}

# median, lowest and highest of the numbers on standard input
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

read -r -a destinations <<<"${VELKORN_BENCH_DESTINATIONS:-null file pty}"
for mode in "${destinations[@]}"; do
    case $mode in
    null) how=file destination=/dev/null label="/dev/null" reference=("$bench/reference_writer") ;;
    file) how=file destination="$work/shown" label="a file" reference=("$bench/reference_writer") ;;
    pty) how=pty destination="$work/shown" label="a drained pseudo-terminal (one write per character on both sides)"
        reference=("$bench/reference_writer" per-character) ;;
    *) echo "no such destination: $mode (null, file or pty)" >&2; exit 2 ;;
    esac
    : >"$work/ratios"
    : >"$work/cpu_ratios"
    : >"$work/reference_times"
    : >"$work/program_times"
    prog_kb=0
    for ((pair = 0; pair < pairs; pair++)); do
        if ((pair % 2 == 0)); then
            read -r ref_s _ _ ref_cpu < <(measure "$how" "$destination" "${reference[@]}" "$text")
            read -r prog_s kb _ prog_cpu < <(measure "$how" "$destination" "$velkorn" 999 "$text")
        else
            read -r prog_s kb _ prog_cpu < <(measure "$how" "$destination" "$velkorn" 999 "$text")
            read -r ref_s _ _ ref_cpu < <(measure "$how" "$destination" "${reference[@]}" "$text")
        fi
        awk -v r="$ref_s" -v p="$prog_s" 'BEGIN { print r / p }' >>"$work/ratios"
        awk -v r="$ref_cpu" -v p="$prog_cpu" 'BEGIN { print r / p }' >>"$work/cpu_ratios"
        echo "$ref_s" >>"$work/reference_times"
        echo "$prog_s" >>"$work/program_times"
        ((kb > prog_kb)) && prog_kb=$kb
    done
    if [ "$mode" = file ]; then
        # The record holds the reference's bytes, between the start screen and the
        # 10 bytes of the closing sequence.
        "$bench/throughput" file "$work/reference_shown" "$bench/reference_writer" "$text" >/dev/null
        "$bench/throughput" file "$work/shown" "$velkorn" 999 "$text" >/dev/null
        head -c -10 "$work/shown" | tail -c "$(stat -c %s "$work/reference_shown")" >"$work/program_part"
        cmp -s "$work/reference_shown" "$work/program_part" ||
            echo "note: the redirected record does not hold the reference's bytes" >&2
    fi
    read -r ratio low high < <(summary <"$work/ratios")
    read -r cpu_ratio cpu_low cpu_high < <(summary <"$work/cpu_ratios")
    read -r ref_s _ _ < <(summary <"$work/reference_times")
    read -r prog_s _ _ < <(summary <"$work/program_times")
    echo "($mode) to $label: ratio $ratio (pairs $low-$high), processor time $cpu_ratio ($cpu_low-$cpu_high);" \
        "medians reference ${ref_s}s, velkorn ${prog_s}s; velkorn peak ${prog_kb} KB"
done

if [ "${VELKORN_BENCH_CALLGRIND:-1}" != 0 ] && command -v valgrind >/dev/null; then
    instructions() {  # megabytes command...: instructions of the whole run
        head -c $(($1 * 1024 * 1024)) "$text" >"$work/part.txt"
        shift
        printf '\r' | valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" "$work/part.txt" \
            >/dev/null 2>&1 || true
        awk '/^summary:/ { print $2 }' "$work/callgrind.out"
    }
    per_byte() {  # command...: instructions per byte of text
        local one two
        one=$(instructions 1 "$@")
        two=$(instructions 2 "$@")
        awk -v a="$one" -v b="$two" 'BEGIN { printf "%.1f", (b - a) / (1024 * 1024) }'
    }
    echo "instructions per byte of text under callgrind: velkorn $(per_byte "$velkorn" 999)," \
        "reference $(per_byte "$bench/reference_writer")"
fi
