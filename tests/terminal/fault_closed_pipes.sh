# Standard output, or the error stream, a pipe whose reader has gone, or a
# device that is full: the program is not killed by SIGPIPE, and the run ends
# at the first write the channel cannot take, with the status 1 of the
# program's own ends. What shows it: the status, the speech-device frames sent
# before that write and none after, and the other channel's bytes up to it.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
cd "$work"
# Three paragraphs (each "x"), with a long text around them.
{
    for part in 1 2 3; do
        for i in $(seq 1 200); do printf 'line %d of part %d\n' "$i" "$part"; done
        printf 'end of part x\n'
    done
} >text.txt
plain_frame=$'\x02\x84''0001'$'\x03'
expected_frames=$plain_frame$plain_frame$plain_frame$plain_frame
expected_frames=$expected_frames$expected_frames$expected_frames

# The start key comes only after the pipe's reader has closed it, so that the
# writes of the run meet the closed pipe.
late_key() {
    while [ ! -e reader_gone ]; do sleep 0.01; done
    printf '\r'
}

# The pipe's reader: closes it at once, then says so.
closing_reader() {
    exec 0<&-
    : >reader_gone
}

check_run() {
    local what=$1 paragraphs=$2
    [ "$(cat status)" = 1 ] || fail "$what: status $(cat status), not 1"
    local frames_sent=$(( $(wc -c <frames) / 7 ))
    [ "$frames_sent" = $((paragraphs * 4)) ] || fail "$what: $frames_sent frames, not those of $paragraphs paragraphs"
}

# ----- Standard output closed ---------------------------------------------------------
# Standard output is written only at the end: the run is shown whole and ends there.
rm -f frames reader_gone
{ s=0; late_key | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt 2>err || s=$?; echo $s >status; } | closing_reader
check_run "standard output closed" 3
{ start_screen_bytes 15; header_bytes text.txt; text_mode_bytes text.txt; end_bytes; } >expected
expect_equal_files "error stream with standard output closed" expected err

# ----- The error stream closed ---------------------------------------------------------
# Its first byte is the banner: nothing is shown, no paragraph is reached.
rm -f frames reader_gone
: >frames
{ s=0; late_key | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt 2>&1 >out || s=$?; echo $s >status; } | closing_reader
check_run "error stream closed" 0
[ ! -s out ] || fail "error stream closed: standard output got $(wc -c <out) bytes"

# ----- Both closed ----------------------------------------------------------------------
rm -f frames reader_gone
: >frames
{ s=0; late_key | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt 2>&1 || s=$?; echo $s >status; } | closing_reader
check_run "both closed" 0

# ----- A reader that stops after a few bytes, and a full device --------------------------
# A long text must not go on being shown to a channel that takes nothing.
for i in $(seq 1 20000); do printf 'line %d of a long text\n' "$i"; done >long.txt
start=$(date +%s%N)
{ s=0; printf '\r' | "$velkorn" 15 long.txt 2>&1 || s=$?; echo $s >status; } | head -c 10 >/dev/null
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$(cat status)" = 1 ] || fail "head -c 10: status $(cat status), not 1"
(( elapsed < 1000 )) || fail "head -c 10: the run took $elapsed ms to end"
s=0
printf '\r' | timeout 10 "$velkorn" 15 long.txt 2>/dev/full || s=$?
[ "$s" = 1 ] || fail "the error stream on /dev/full: status $s, not 1"

# Standard output on /dev/full carries nothing the reader needs: the run goes on,
# every paragraph signalled and the whole text shown on the error stream.
rm -f frames
s=0
printf '\r' | VELKORN_SPEECH_DEVICE=frames timeout 10 "$velkorn" 15 /dx text.txt 2>err >/dev/full || s=$?
[ "$s" = 1 ] || fail "standard output on /dev/full: status $s, not 1"
{ start_screen_bytes 15; header_bytes text.txt; text_mode_bytes text.txt; end_bytes; } >expected
expect_equal_files "the error stream with standard output on /dev/full" expected err
[ "$(wc -c <frames)" = $((3 * 4 * 7)) ] || fail "standard output on /dev/full: $(( $(wc -c <frames) / 7 )) frames, not 12"
echo PASS
