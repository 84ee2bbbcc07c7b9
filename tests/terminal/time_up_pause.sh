# The time-up pause in a real terminal, with the clock moved on by the test and
# the text fed through a FIFO, so that the line end after each jump arrives when
# the test says. At 15 minutes the yellow prompt fills the 80 columns and the
# text goes on below it; at 150 minutes its ")" has gone to the next line, where
# the key erases it. Ctrl-Z shows the line number in cyan, rings the bell and
# writes the prompt again one line lower; space lets the text go on; Escape ends
# the run with status 1 and nothing more of the text shown.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"

prompt_15=" 指定の 15分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
prompt_150=" 指定の 150分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
line_number_4="  4 行目"
# The darker yellow and cyan that read on a light background too.
yellow=$'\e[38;5;136m'
cyan=$'\e[38;5;30m'

# expect_one_bell_after TEXT: the pane was sent one bell so far, after TEXT.
# pipe-pane's cat writes the log on its own time: the bell is waited for there.
expect_one_bell_after() {
    local log i
    for ((i = 0; i < 500; i++)); do
        grep -q $'\a' "$work/pane.log" && break
        sleep 0.02
    done
    log=$(cat "$work/pane.log")
    [ "$(tr -cd '\a' <<<"$log" | wc -c)" = 1 ] || fail "not one bell"
    [[ "$log" == *"$1"*$'\a'* ]] || fail "the bell came before: $1"
}

# start_fed_run MINUTES: the program on the fed FIFO, up to the middle of line 3;
# every line end so far has been shown, so its timer check is behind it.
start_fed_run() {
    move_clock_to 0
    make_feed text.fifo
    run_script_in_pane 80 25 "$(faked_clock) velkorn $1 text.fifo"
    record_pane
    open_feed text.fifo
    feed 'one\ntwo\nthr'
    wait_for "リターンキーでスタート"
    keys Enter
    wait_for_row 3 "thr"
}

# ----- 15 minutes: the prompt fills its row --------------------------------------

start_fed_run 15
move_clock_to 901
feed 'ee\nfour\nfi'
wait_for_row 4 "$prompt_15"
[ "$(row 3)" = "three" ] || fail "the pause did not come right after line 3: $(row 3)"
[[ "$(row_with_attributes 4)" == "$yellow$prompt_15"* ]] || fail "the prompt is not yellow"
[ -z "$(row 5)" ] && [ "$(cursor)" = "5,0" ] || fail "the cursor is not below the prompt: $(cursor)"

keys C-z
wait_for_row 5 "$line_number_4"
[[ "$(row_with_attributes 5)" == "$cyan$line_number_4"* ]] || fail "the line number is not cyan"
wait_for_row 5 "$prompt_15"
[ "$(row 4)" = "$prompt_15" ] || fail "the first prompt went: $(row 4)"
[[ "$(row_with_attributes 5)" == "$yellow$prompt_15"* ]] || fail "the second prompt is not yellow"
[ "$(cursor)" = "6,0" ] || fail "the cursor is not below the second prompt: $(cursor)"
expect_one_bell_after "$line_number_4"

keys Space
wait_for_row 7 "fi"
[ "$(row 6)" = "four" ] || fail "the text did not go on below the prompts: $(row 6)"
[ "$(row 5)" = "$prompt_15" ] || fail "the second prompt went: $(row 5)"

# The timer started again after the key: the next pause needs 15 minutes more.
move_clock_to 1802
feed 've\nREST OF THE TEXT\n'
wait_for_row 8 "$prompt_15"
[ "$(row 7)" = "five" ] || fail "the second pause did not come after line 5: $(row 7)"
keys Escape
[ "$(wait_for_end)" = 1 ] || fail "status not 1 after Escape"
! screen | grep -qF "REST" || fail "the text went on after Escape"
[ "$(row 8)" = "$prompt_15" ] && [ -z "$(row 9)" ] || fail "the screen changed at the end: $(row 9)"
close_feed

# ----- 150 minutes: the ")" on the next row, erased by the key -------------------

stop_server
rm -f "$work/status"
start_fed_run 150
move_clock_to 9001
feed 'ee\n'
wait_for_row 4 "${prompt_150%)}"
[ "$(row 5)" = ")" ] && [ "$(cursor)" = "5,0" ] || fail "the \")\" is not on the next row: $(row 5) at $(cursor)"
[[ "$(row_with_attributes 5)" == "$yellow)"* ]] || fail "the \")\" is not yellow"

keys C-z
wait_for_row 5 "$line_number_4"
wait_for_row 5 "${prompt_150%)}"
[ "$(row 6)" = ")" ] && [ "$(cursor)" = "6,0" ] || fail "the second \")\" is not below: $(row 6) at $(cursor)"
[ "$(row 4)" = "${prompt_150%)}" ] || fail "the first prompt went: $(row 4)"
expect_one_bell_after "$line_number_4"

keys Space
wait_for_row 6 ""
feed 'four\n'
wait_for_row 6 "four"
close_feed
[ "$(wait_for_end)" = 1 ] || fail "status not 1 at the end of the text"
