# SIGTERM while a file is being shown (the cursor hidden by the file, a colour
# set) ends the program with the terminal as it was: mode, cursor and attributes.
source "$(dirname "$0")/lib/tmux.bash"
{
    printf '\e[>5h\e[31m'
    for i in $(seq 1 200); do printf 'line %d x\r\n' "$i"; done
} >"$work/long.txt"

# Each "x" gives a paragraph signal with its half-second wait: the display is slow.
run_script_in_pane 80 25 "stty -a >before; velkorn 15 /dx long.txt; s=\$?; stty -a >after; printf 'AFTER\\n'; (exit \$s)"
wait_for "リターンキーでスタート"
keys Enter
wait_for "line 2 x"
[ "$(pane_value '#{cursor_flag}')" = 0 ] || fail "the file did not hide the cursor"
kill -TERM "$(cat "$work/pid")"
[ "$(wait_for_end)" = 143 ] || fail "status $(cat "$work/status"), not that of SIGTERM"
cmp -s "$work/before" "$work/after" || fail "stty -a differs: $(diff "$work/before" "$work/after")"
[ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "cursor hidden after SIGTERM"
wait_for "AFTER"
screen_with_attributes | grep -F "AFTER" | grep -qvF $'\e[31m' || fail "AFTER is not in the normal colour"
