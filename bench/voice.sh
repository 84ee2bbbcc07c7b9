#!/usr/bin/env bash
# Reading aloud as the built program does it: over about a minute of the sample
# text, the dead air between sentences (median and worst; aim: under 100 ms),
# and the time from Escape to silence (median and worst; aim: under 50 ms).
#
#   bench/voice.sh [path/to/velkorn] [seconds of text] [Escape presses]
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I. -DVELKORN_BINARY="\"$velkorn\"" -o "$work/voice_bench" bench/voice_bench.cpp \
    tests/host/voice_session.cpp tests/host/wav_analysis.cpp machine/host/voice/voice_text.cpp \
    machine/host/voice/voice_engine.cpp machine/common/sjis.cpp -pthread -lutil
"$work/voice_bench" samples/sample.txt "${2:-60}" "${3:-8}"
