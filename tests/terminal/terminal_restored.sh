# The terminal's mode after the run is the mode before it: after the normal end,
# after Ctrl-C (the break key: it ends the program at once, with the status of an
# interrupt) and after the end of the keyboard's input.
source "$(dirname "$0")/lib/tmux.bash"
printf 'A\r\n' >"$work/a.txt"

check_mode() {
    cmp -s "$work/before" "$work/after" || fail "$1: stty -a differs: $(diff "$work/before" "$work/after")"
}

run_script_in_pane 80 25 "stty -a >before; velkorn 15 a.txt; s=\$?; stty -a >after; (exit \$s)"
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1 at the normal end"
check_mode "normal end"

stop_server
rm -f "$work/status" "$work/after"
# The shell after the program survives the interrupt of its foreground group.
run_script_in_pane 80 25 "trap : INT; stty -a >before; velkorn 15 a.txt; s=\$?; stty -a >after; (exit \$s)"
wait_for "リターンキーでスタート"
keys C-c
[ "$(wait_for_end)" = 130 ] || fail "Ctrl-C: status $(cat "$work/status"), not that of SIGINT"
check_mode "Ctrl-C"
[ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "cursor hidden after Ctrl-C"

stop_server
rm -f "$work/status" "$work/after"
# The keyboard at its end at once (standard input /dev/null): the run ends at the
# start prompt, with status 1, and the screen's terminal is left as it was.
run_script_in_pane 80 25 "stty -a >before; velkorn 15 a.txt </dev/null; s=\$?; stty -a >after; (exit \$s)"
[ "$(wait_for_end)" = 1 ] || fail "end of input: status not 1"
check_mode "end of input"
