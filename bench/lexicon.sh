#!/usr/bin/env bash
# The voice's lexicon of Latin words: the time from lexicon_start to the first
# answer without a cache (the dictionaries read and the cache written) and with
# one (the cache mapped), as medians over interleaved pairs with the lowest and
# highest; memory (resident before the start and after the first answer, and
# the peak); and the
# share of the Latin words of Debian's Japanese FAQ (and of the texts given)
# that the lexicon reads, initialisms left out since they are read before the
# lexicon is asked. The words and their readings go to lexicon_words.txt in
# the working directory, to look through.
#
#   bench/lexicon.sh [text in UTF-8 ...]
#
# VELKORN_BENCH_PAIRS sets the number of pairs (5); VELKORN_BUILD_DIR the build
# directory whose bench/lexicon is run (build).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
pairs=${VELKORN_BENCH_PAIRS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lexicon_bench=$(realpath "${VELKORN_BUILD_DIR:-$source_dir/build}")/bench/lexicon
[ -x "$lexicon_bench" ] || { echo "$lexicon_bench is missing: scripts/build.sh builds it" >&2; exit 1; }

: >"$work/cold"
: >"$work/warm"
for ((pair = 0; pair < pairs; ++pair)); do
    rm -rf "$work/cache"
    mkdir "$work/cache"
    XDG_CACHE_HOME=$work/cache "$lexicon_bench" start >>"$work/cold"
    XDG_CACHE_HOME=$work/cache "$lexicon_bench" start >>"$work/warm"
done
report() {
    sort -n "$2" | awk -v what="$1" '{ ms[NR] = $1; before[NR] = $2; rss[NR] = $3; peak[NR] = $4 }
        END { m = int((NR + 1) / 2)
              printf "%s: first answer after %.1f ms (%.1f to %.1f); resident %d KiB before, %d KiB after, peak %d KiB\n",
              what, ms[m], ms[1], ms[NR], before[m], rss[m], peak[m] }'
}
report "without a cache" "$work/cold"
report "with the cache" "$work/warm"
echo "cache file: $(stat -c %s "$work/cache/velkorn/lexicon") bytes"

zcat /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz >"$work/faq.txt"
XDG_CACHE_HOME=$work/cache "$lexicon_bench" cover "$work/faq.txt" "$@" >lexicon_words.txt
tail -n 1 lexicon_words.txt
