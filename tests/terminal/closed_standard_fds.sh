# Started with standard output or the error stream closed, the program opens the
# null device in its place before anything else, so the speech device opened
# after it gets nothing but its frames, and the other channel its own bytes.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
cd "$work"
printf 'one x\ntwo x\n' >text.txt
plain_frame=$'\x02\x84''0001'$'\x03'
expected_frames=$plain_frame$plain_frame$plain_frame$plain_frame$plain_frame$plain_frame$plain_frame$plain_frame

# closing | the channel kept open | what that channel holds
while IFS='|' read -r closing kept holds; do
    rm -f frames kept_channel
    status=0
    printf '\r' | eval "VELKORN_SPEECH_DEVICE=frames \"\$velkorn\" 15 /dx text.txt $closing $kept>kept_channel" || status=$?
    [ "$status" = 1 ] || fail "$closing: status $status, not 1"
    [ "$(cat frames)" = "$expected_frames" ] || fail "$closing: the speech device got $(od -An -c frames | head -5)"
    case $holds in
    error_stream) { start_screen_bytes 15; header_bytes text.txt; text_mode_bytes text.txt; end_bytes; } >expected ;;
    output) printf ' \e[1D \e[1D' >expected ;;
    esac
    expect_equal_files "$closing: the $holds" expected kept_channel
done <<'TABLE'
>&-|2|error_stream
2>&-|1|output
TABLE

# Both closed: the frames alone reach the speech device.
rm -f frames
status=0
printf '\r' | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx text.txt >&- 2>&- || status=$?
[ "$status" = 1 ] || fail "both closed: status $status, not 1"
[ "$(cat frames)" = "$expected_frames" ] || fail "both closed: the speech device got $(od -An -c frames | head -5)"
