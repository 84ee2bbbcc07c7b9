#!/usr/bin/env bash
# The alarm melody as the built program plays it, and what the program costs
# while it waits at the continue prompt.
#
# The program runs in an 80x25 tmux pane with "velkorn 1T" on a FIFO; its audio
# goes through ALSA's file plugin into a WAV, and libfaketime moves its calendar
# clock on (the monotonic clock, which times the sound, is left alone) so that
# the time-up pause comes at once. The melody plays a few phrases, space stops
# it, and the program then waits at the continue prompt (10 s) before Escape.
# Prints each note's length against the ideal (median and worst; aim: worst under
# 1 ms), the processor time while the melody played, and the processor time
# during the wait at the prompt (aim: under 10 ms in 10 s); once on a quiet machine and
# once beside a processor load (a busy loop on every core), where the notes must
# keep their lengths all the same.
#
#   bench/melody.sh [path/to/velkorn] [phrases] [seconds at the prompt]
#
# VELKORN_BENCH_LOADED=0 leaves out the run beside the busy loops.
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
phrases=${2:-4}
prompt_seconds=${3:-10}
work=$(mktemp -d)
socket="$work/tmux.socket"
busy=()
cleanup() {
    [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
    tmux -S "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

faketime_library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1 || true)
[ -n "$faketime_library" ] || { echo "libfaketime is missing (scripts/setup.sh installs it)" >&2; exit 1; }
melody_report=$(dirname "$velkorn")/bench/melody_report
[ -x "$melody_report" ] || { echo "$melody_report is missing: scripts/build.sh builds it" >&2; exit 1; }

# measure: one run of the program, its melody captured and reported.
measure() {
rm -f "$work/melody.wav" "$work/pid" "$work/status" "$work/text"
tmux -S "$socket" kill-server 2>/dev/null || true
cat >"$work/asound.conf" <<CONF
pcm.!default { type file; slave.pcm { type null }; file "$work/melody.wav"; format "wav" }
CONF
echo "+0" >"$work/clock"
mkfifo "$work/text"
# Held open for reading and writing, so that the program's opens of the FIFO
# never wait for a writer.
exec 3<>"$work/text"

cat >"$work/pane.sh" <<PANE
cd "$work"
unset COMSPEC VELKORN_SPEECH_DEVICE VELKORN_VOICE
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export ALSA_CONFIG_PATH="$work/asound.conf"
# The clock file is read at most once a second: read at every clock call, it
# would hold up the program's waits and the audio thread on a busy machine.
export LD_PRELOAD="$faketime_library" FAKETIME_TIMESTAMP_FILE="$work/clock" FAKETIME_CACHE_DURATION=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1
sh -c 'echo \$\$ >pid; exec "\$0" "\$@"' "$velkorn" 1T text
echo \$? >status
exec sleep 1000
PANE
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -s bench "bash $work/pane.sh"

wait_for() {  # TEXT: until the pane shows it (at most 20 s)
    for _ in $(seq 200); do
        tmux -S "$socket" capture-pane -p -t bench | grep -qF "$1" && return 0
        sleep 0.1
    done
    echo "the pane never showed: $1" >&2
    tmux -S "$socket" capture-pane -p -t bench >&2
    exit 1
}

cpu_ns() {  # the program's processor time so far, all its threads
    local total=0 run _
    for task in /proc/"$pid"/task/*/schedstat; do
        read -r run _ <"$task" || continue
        total=$((total + run))
    done
    echo "$total"
}

wait_for VELKORN
pid=$(cat "$work/pid")
tmux -S "$socket" send-keys -t bench Enter
printf 'The first line.\n' >&3
sleep 0.5
echo "+120" >"$work/clock"
sleep 1.5
melody_start=$(cpu_ns)
printf 'The second line: the time is up here.\n' >&3
# Space during the last phrase: the melody ends when that phrase does.
sleep "$(awk -v n="$phrases" 'BEGIN { print 0.5 + (n - 1) * 1.5 + 0.7 }')"
tmux -S "$socket" send-keys -t bench Space
wait_for "END = ESC"
melody_cpu=$(( $(cpu_ns) - melody_start ))
sleep 1
prompt_start=$(cpu_ns)
sleep "$prompt_seconds"
prompt_cpu=$(( $(cpu_ns) - prompt_start ))
tmux -S "$socket" send-keys -t bench Escape
for _ in $(seq 100); do
    [ -s "$work/status" ] && break
    sleep 0.1
done
[ -s "$work/status" ] || { echo "the program did not end on Escape" >&2; exit 1; }

status=0
"$melody_report" "$work/melody.wav" || status=$?
awk -v m="$melody_cpu" -v p="$prompt_cpu" -v s="$prompt_seconds" 'BEGIN {
    printf "processor time while the melody played: %.1f ms\n", m / 1e6
    printf "processor time during %s s at the continue prompt: %.3f ms\n", s, p / 1e6
}'
return "$status"
}

echo "--- on a quiet machine"
quiet=0
measure || quiet=$?
[ "${VELKORN_BENCH_LOADED:-1}" != 0 ] || exit "$quiet"
echo "--- beside a busy loop on each of $(nproc) cores"
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
done
loaded=0
measure || loaded=$?
kill "${busy[@]}" 2>/dev/null || true
exit $((quiet || loaded))
