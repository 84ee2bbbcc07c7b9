#!/usr/bin/env bash
# How soon the start prompt is drawn with reading aloud on (VELKORN_VOICE=jtalk),
# against without it: start to the prompt on an 80x25 pseudo-terminal, the
# median of interleaved pairs with the lowest and highest run and the difference
# within each pair; then, with the voice, Return half a second into the notice
# to silence and to the text on the screen. Needs Open JTalk (scripts/setup.sh).
#
#   bench/start_prompt.sh [path/to/velkorn] [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I. -DVELKORN_BINARY="\"$velkorn\"" -o "$work/start_prompt_bench" bench/start_prompt_bench.cpp \
    tests/host/voice_session.cpp tests/host/wav_analysis.cpp tests/host/program_run.cpp -pthread -lutil -lgtest
printf '\xe6\x98\xa5\xe3\x81\x8c\xe6\x9d\xa5\xe3\x81\x9f\xe3\x80\x82\n' | iconv -f UTF-8 -t CP932 >"$work/text.txt"
"$work/start_prompt_bench" "$work/text.txt" "${2:-11}"
