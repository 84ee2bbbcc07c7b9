# Escape at the start prompt: the prompt's row is erased, the screen is not
# cleared, the status is 1. An arrow key first (a sequence that starts with
# Escape) does not end the prompt: it starts the run.
source "$(dirname "$0")/lib/tmux.bash"
printf 'TEXT\r\n' >"$work/a.txt"

run_in_pane 15 a.txt
wait_for "リターンキーでスタート"
keys Escape
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
[ "$(row 0)" = " 時間指定で一時停止&段落でトーン VELKORN" ] || fail "the banner went: $(row 0)"
[ -z "$(row 1)" ] || fail "the prompt's row was not erased: $(row 1)"
! screen | grep -qF "TEXT" || fail "the file was shown"

stop_server
rm -f "$work/status"
run_in_pane 15 a.txt
wait_for "リターンキーでスタート"
keys Up
wait_for "TEXT"
[ "$(wait_for_end)" = 1 ] || fail "status not 1 after the arrow key"
