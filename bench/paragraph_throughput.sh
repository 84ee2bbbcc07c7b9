#!/usr/bin/env bash
# What the paragraph detector costs the display. Three Shift-JIS texts, each
# shown with and without the option "/D", with the error stream and standard
# output redirected to files so that no terminal is measured:
#
#   sample      the sample text repeated; pattern "。^^^", which it never
#               completes (it has no two empty lines in a row)
#   a-runs      lines of "a" runs; pattern "aab", which steps back at every byte
#   no-indent   the sample text without its indents; pattern "。^　", which
#               climbs to the line end at every sentence end and steps back
#               from there all the way
#
# None of the texts holds a complete match: each signal would wait half a
# second and swamp the figures (the script counts the signals and says so).
# Prints, for each, the throughput ratio (time without the option / time with
# it: 1.0 is no cost, the aim is at least 0.95) as the median of interleaved
# pairs (the order swapped every pair) with the lowest and highest pair, on the
# wall clock and in processor time. Then, under callgrind, on a smaller copy of
# each text, the detector's own instructions per byte (what feed_detector runs)
# and the whole program's extra instructions per byte with the option.
#
#   bench/paragraph_throughput.sh [path/to/velkorn] [size-in-MB, or in KB as 256K] [pairs] [callgrind-size-in-MB]
#
# CASES="a-runs no-indent" measures only those texts; a callgrind size of 0 skips
# callgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
megabytes=${2:-50}
runs=${3:-5}
callgrind_megabytes=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset COMSPEC VELKORN_SPEECH_DEVICE VELKORN_VOICE

# ----- The texts -------------------------------------------------------------------

# repeat_to SOURCE TARGET BYTES: SOURCE over and over, cut at BYTES.
repeat_to() {
    local source=$1 target=$2 bytes=$3 chunk="$work/chunk"
    : >"$chunk"
    while [ "$(stat -c %s "$chunk")" -lt 1048576 ]; do
        cat "$source" >>"$chunk"
    done
    : >"$target"
    while [ "$(stat -c %s "$target")" -lt "$bytes" ]; do
        cat "$chunk" >>"$target"
    done
    truncate -s "$bytes" "$target"
}

make_texts() {  # BYTES SUFFIX
    local bytes=$1 suffix=$2
    repeat_to samples/sample.txt "$work/sample$suffix.txt" "$bytes"
    # Each line 72 "a" and a sentence end, so that the runs are the text's bulk.
    local line
    line="$(printf 'a%.0s' {1..72})$(printf '\x81\x42')"  # 。
    for _ in {1..64}; do printf '%s\r\n' "$line"; done >"$work/a_runs_unit.txt"
    repeat_to "$work/a_runs_unit.txt" "$work/a-runs$suffix.txt" "$bytes"
    # The full-width spaces at the starts of lines taken out: 。 and a line end,
    # then never the indent.
    iconv -f CP932 -t UTF-8 samples/sample.txt | sed 's/^　*//' | iconv -f UTF-8 -t CP932 >"$work/no_indent_unit.txt"
    repeat_to "$work/no_indent_unit.txt" "$work/no-indent$suffix.txt" "$bytes"
}

read -r -a cases <<<"${CASES:-sample a-runs no-indent}"
declare -A pattern=([sample]="/D。^^^" [a-runs]="/Daab" [no-indent]="/D。^　")

# ----- Measuring -------------------------------------------------------------------

# show TEXT [OPTION]: one redirected run, the start key from a pipe; prints
# "wall user system" in seconds.
show() {
    local text=$1 option=${2:-} TIMEFORMAT='%3R %3U %3S'
    local arguments=(999)
    [ -z "$option" ] || arguments+=("$option")
    arguments+=("$text")
    # The program ends with status 1 on every path.
    { time { printf '\r' | "$velkorn" "${arguments[@]}" >"$work/out" 2>"$work/shown" || true; }; } 2>&1
}

# median, lowest and highest of the numbers on standard input
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

signals() {  # how many paragraph signals the last run gave: a blank and one column back each
    grep -o $' \e\\[1D' "$work/out" | wc -l || true
}

# A size in MB, or in KB with a K after it (256K): a smoke run's texts.
case $megabytes in
*K) bytes=$((${megabytes%K} * 1024)) ;;
*) bytes=$((megabytes * 1048576)) ;;
esac
echo "making the texts: $bytes bytes each"
make_texts "$bytes" ""
echo "velkorn: $velkorn; $runs interleaved pairs of each (the order swapped every pair);"
echo "ratio: time without the option / time with it, median of the pairs (lowest-highest); the aim is at least 0.95"
printf '%-10s %22s %22s  %s\n' text "wall clock" "processor time" pattern

for name in "${cases[@]}"; do
    text="$work/$name.txt"
    : >"$work/wall.ratios"
    : >"$work/cpu.ratios"
    for ((i = 0; i < runs; i++)); do
        # Each run's record and signals are checked right after it.
        if ((i % 2 == 0)); then
            plain=$(show "$text")
            cp "$work/shown" "$work/shown_plain"
            option=$(show "$text" "${pattern[$name]}")
            n=$(signals)
        else
            option=$(show "$text" "${pattern[$name]}")
            n=$(signals)
            cp "$work/shown" "$work/shown_option"
            plain=$(show "$text")
            cp "$work/shown" "$work/shown_plain"
            cp "$work/shown_option" "$work/shown"
        fi
        [ "$n" -eq 0 ] || echo "note: $name gave $n paragraph signals; its times hold their waits" >&2
        cmp -s "$work/shown" "$work/shown_plain" || echo "note: $name shows other bytes with the option" >&2
        read -r plain_wall plain_user plain_system <<<"$plain"
        read -r option_wall option_user option_system <<<"$option"
        awk -v p="$plain_wall" -v o="$option_wall" 'BEGIN { print p / o }' >>"$work/wall.ratios"
        awk -v p="$plain_user" -v q="$plain_system" -v o="$option_user" -v r="$option_system" \
            'BEGIN { print (p + q) / (o + r) }' >>"$work/cpu.ratios"
    done
    read -r wall wall_low wall_high < <(summary <"$work/wall.ratios")
    read -r cpu cpu_low cpu_high < <(summary <"$work/cpu.ratios")
    printf '%-10s %22s %22s  %s\n' "$name" "$wall ($wall_low-$wall_high)" "$cpu ($cpu_low-$cpu_high)" "${pattern[$name]#/D}"
done
rm -f "$work"/sample.txt "$work"/a-runs.txt "$work"/no-indent.txt

# ----- Instructions under callgrind --------------------------------------------------

# instructions TEXT [OPTION [FUNCTION]]: the instructions the run executes, or
# only those inside FUNCTION and what it calls.
instructions() {
    local text=$1 option=${2:-} function=${3:-}
    local arguments=(999)
    [ -z "$option" ] || arguments+=("$option")
    arguments+=("$text")
    local collect=()
    [ -z "$function" ] || collect=(--toggle-collect="$function")
    printf '\r' | valgrind --tool=callgrind --log-file="$work/valgrind.log" \
        --callgrind-out-file="$work/callgrind.out" "${collect[@]}" \
        "$velkorn" "${arguments[@]}" >"$work/out" 2>"$work/shown" || true
    awk '/^summary:/ { print $2 }' "$work/callgrind.out"
}

[ "$callgrind_megabytes" -gt 0 ] || exit 0
if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: no instruction counts"
    exit 0
fi
echo
echo "instructions under callgrind, on $callgrind_megabytes MB of each text"
make_texts $((callgrind_megabytes * 1048576)) "_small"
printf '%-10s %14s %14s  %s\n' text "feed_detector" "whole program" pattern
for name in "${cases[@]}"; do
    text="$work/${name}_small.txt"
    bytes=$(stat -c %s "$text")
    detector=$(instructions "$text" "${pattern[$name]}" 'feed_detector*')
    with=$(instructions "$text" "${pattern[$name]}")
    without=$(instructions "$text")
    awk -v n="$name" -v p="${pattern[$name]#/D}" -v d="$detector" -v w="$with" -v o="$without" -v b="$bytes" 'BEGIN {
        printf "%-10s %8.1f /byte %8.1f /byte  %s\n", n, d / b, (w - o) / b, p }'
done
echo "(feed_detector: its own instructions; whole program: the run with the option less the run without)"
