# The keys a terminal sends as sequences, at the time-up prompt of a real
# terminal: Home in each encoding terminals use shows the line number, as the
# PC-98's HOME/CLR does, and writes the prompt again one line lower; Alt with a
# key (ESC and the key, as terminals send Meta) is a key like any other, and lets
# the text go on where a lone Escape would end the run.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"

prompt=" 指定の 15分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
line_number_4="  4 行目"

move_clock_to 0
make_feed text.fifo
run_script_in_pane 80 25 "$(faked_clock) velkorn 15 text.fifo"
open_feed text.fifo
feed 'one\ntwo\nthr'
wait_for "リターンキーでスタート"
keys Enter
wait_for_row 3 "thr"
move_clock_to 901
feed 'ee\nfour\nfi'
wait_for_row 4 "$prompt"

# ESC [ H, ESC O H, ESC [ 1 ~, ESC [ 7 ~: each bytes sent in one piece.
homes=("1b 5b 48" "1b 4f 48" "1b 5b 31 7e" "1b 5b 37 7e")
row_at=5
for home in "${homes[@]}"; do
    # shellcheck disable=SC2086 # one byte a word
    keys -H $home
    wait_for_row "$row_at" "$line_number_4"
    wait_for_row "$row_at" "$prompt"
    [ "$(cursor)" = "$((row_at + 1)),0" ] || fail "Home ($home) left the cursor at $(cursor)"
    row_at=$((row_at + 1))
done

# Alt with x.
keys -H 1b 78
wait_for_row "$((row_at + 1))" "fi"
[ "$(row "$row_at")" = "four" ] || fail "the text did not go on after Alt with x: $(row "$row_at")"
feed 've\n'
close_feed
[ "$(wait_for_end)" = 1 ] || fail "status not 1 at the end of the text"
[ "$(row "$((row_at + 1))")" = "five" ] || fail "the text's end was not shown: $(row "$((row_at + 1))")"
