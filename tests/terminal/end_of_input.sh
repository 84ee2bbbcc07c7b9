# When the keyboard's input ends, the run ends through the program's own end
# wherever a key is awaited: at the start prompt, at the continue prompt and
# while the alarm melody waits for the space bar (which would otherwise play for
# ever). What shows it: status 1 and the restore sequence last on the error
# stream, after what the prompt or the announcement showed.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
source "$(dirname "$0")/lib/timer.bash"
cd "$work"
printf 'A\n' >a.txt

# expect_program_end WHAT TEXT: the error stream ends with TEXT (printf escapes
# allowed, in code page 932) and the restore sequence.
expect_program_end() {
    local what=$1 text=$2
    { sjis "$(printf '%b' "$text")"; end_bytes; } >expected_tail
    tail -c "$(wc -c <expected_tail)" err >actual_tail
    expect_equal_files "$what: the end of the error stream" expected_tail actual_tail
}

# ----- At the start prompt: no input at all ------------------------------------------
status=0
"$velkorn" 15 a.txt </dev/null 2>err >/dev/null || status=$?
[ "$status" = 1 ] || fail "start prompt: status $status, not 1"
expect_program_end "start prompt" '  リターンキーでスタート\r'

# ----- At the continue prompt and during the melody: the start key and no more -----
# The text comes through a FIFO; the clock is moved past the minute before the
# line end that stops the display.
# minutes | what the error stream shows last before the end
while IFS='|' read -r minutes last; do
    rm -f status err
    move_clock_to 0
    make_feed text.fifo
    { s=0; printf '\r' | env $(faked_clock) "$velkorn" "$minutes" text.fifo 2>err >/dev/null || s=$?; echo $s >status; } &
    open_feed text.fifo
    feed 'one\ntw'
    # The clock moves only once the run is past the line end before: the timer
    # started at the start key, and the line end's check is behind it.
    wait_for_text_in err tw 30
    move_clock_to 61
    feed 'o\n'
    wait_for_file status 30
    close_feed
    [ "$(cat status)" = 1 ] || fail "$minutes: status $(cat status), not 1"
    expect_program_end "$minutes" "$last"
done <<'TABLE'
1| 指定の 1分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)\r
1T|  指定の 1分が経過しました  スペースキーを押すと音が止まります\r
TABLE
