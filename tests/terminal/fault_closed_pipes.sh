# Standard output, or the error stream, a pipe whose reader has gone: the
# program is not killed by SIGPIPE and the run goes on to its end, as write
# errors on the console channels are not reported. What shows it: the status 1
# of the program's own end, the speech-device frames of every paragraph, and the
# other channel's bytes in full.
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

# The start key comes only after the pipe's reader has ended, so that the
# writes of the run meet the closed pipe.
late_key() {
    sleep 0.5
    printf '\r'
}

check_run() {
    local what=$1
    [ "$(cat status)" = 1 ] || fail "$what: status $(cat status), not 1"
    [ "$(cat frames)" = "$expected_frames" ] || fail "$what: $(($(wc -c <frames) / 7)) frames, not the 12 of 3 paragraphs"
}

# ----- Standard output closed ---------------------------------------------------------
rm -f frames
{ s=0; late_key | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt 2>err || s=$?; echo $s >status; } | true
check_run "standard output closed"
{ start_screen_bytes 15; header_bytes text.txt; text_mode_bytes text.txt; end_bytes; } >expected
expect_equal_files "error stream with standard output closed" expected err

# ----- The error stream closed ---------------------------------------------------------
rm -f frames
{ s=0; late_key | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt 2>&1 >out || s=$?; echo $s >status; } | true
check_run "error stream closed"
printf ' \e[1D \e[1D \e[1D' >expected
expect_equal_files "standard output with the error stream closed" expected out

# ----- Both closed ----------------------------------------------------------------------
rm -f frames
{ s=0; late_key | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt 2>&1 || s=$?; echo $s >status; } | true
check_run "both closed"
