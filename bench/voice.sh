#!/usr/bin/env bash
# Reading aloud as the built program does it, on Debian's Japanese FAQ
# (debian-faq-ja, in code page 932) when it is installed, else on the sample
# text, hard-wrapped at 38 characters: pieces per sentence, dead air between
# pieces, the longest silence inside a sentence, start key to first sound, and
# Escape mid-sentence to silence and to the end of the run.
#
# Then the time a loaded engine takes to make the first piece from quiet of each
# of 120 paragraphs, and the closed terminal, Ctrl-C, SIGTERM and SIGHUP
# mid-sentence to the end of the run. The continue key and the other ways out
# are measured in a quarter as many runs (the continue key's each a minute long).
#
#   bench/voice.sh [path/to/velkorn] [seconds of text] [runs] [text in code page 932] [keys | continue | cpu | ends | first]
# (keys, continue, cpu, ends, first: that measurement alone, in as many runs or paragraphs as given; keys is the
# start key alone, cpu the processor time per second of speech against the engine's own). With VELKORN_BENCH_OTHER
# naming another build of the program, keys, continue and cpu run it too, interleaved run by run with this one,
# and give the differences. Pinned to two cores: taskset -c 0,1 bench/voice.sh ...
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faq=/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz
text=${4:-}
if [ -z "$text" ]; then
    if [ -r "$faq" ]; then
        # Characters code page 932 lacks (no-break spaces) are left out.
        zcat "$faq" | iconv -c -f UTF-8 -t CP932 >"$work/faq.txt"
        text=$work/faq.txt
    else
        text=samples/sample.txt
    fi
fi
echo "text: $text"
# The timing program is the one built beside that velkorn (its build's
# bench/voice), which runs that very binary.
bench=$(dirname "$velkorn")/bench/voice
[ -x "$bench" ] || { echo "voice.sh: $bench is not built (scripts/build.sh builds it)" >&2; exit 1; }
"$bench" "$text" "${2:-60}" "${3:-8}" ${5:+"$5"}
