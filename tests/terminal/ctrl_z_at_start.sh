# Ctrl-Z is a key: at the start prompt it starts the run, and the program is
# never suspended (the run ends by itself with status 1, not 148).
source "$(dirname "$0")/lib/tmux.bash"
printf 'SHOWN\r\n' >"$work/a.txt"

run_in_pane 15 a.txt
wait_for "リターンキーでスタート"
keys C-z
wait_for "SHOWN"
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
[ "$(row 0)" = "        ファイルは  a.txt" ] || fail "header row: $(row 0)"
