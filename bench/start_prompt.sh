#!/usr/bin/env bash
# How soon the start prompt is drawn: start to the prompt on an 80x25
# pseudo-terminal against `less -E` showing the same text and `cat /dev/null`,
# in rounds that run the three in turn (order rotated), with each round's
# ratios; the medians with the lowest and highest. Then, where Open JTalk is
# installed (scripts/setup.sh), reading aloud on (VELKORN_VOICE=jtalk) against
# off as interleaved pairs, and Return half a second into the notice to silence
# and to the text on the screen.
#
#   bench/start_prompt.sh [path/to/velkorn] [rounds]
#
# The timing program is the one built beside that velkorn (its build's
# bench/start_prompt), which runs that very binary.
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
rounds=${2:-11}
bench=$(dirname "$velkorn")/bench/start_prompt
[ -x "$bench" ] || { echo "start_prompt.sh: $bench is not built (scripts/build.sh builds it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\xe6\x98\xa5\xe3\x81\x8c\xe6\x9d\xa5\xe3\x81\x9f\xe3\x80\x82\n' >"$work/utf8_text.txt"
iconv -f UTF-8 -t CP932 "$work/utf8_text.txt" >"$work/text.txt"
"$bench" compare "$work/text.txt" "$work/utf8_text.txt" "$rounds"
if command -v open_jtalk >/dev/null; then
    "$bench" voice "$work/text.txt" "$rounds"
fi
