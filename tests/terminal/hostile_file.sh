# A shown file cannot make the terminal act: a cursor-position query, an OSC
# title, an OSC 52 clipboard string (one of them unterminated at the file's end)
# and C1 bytes change neither the pane's title, nor tmux's buffers, nor what the
# program or the shell after it reads as input.
source "$(dirname "$0")/lib/tmux.bash"
{
    printf 'before\e[6n\e[c\e]0;HIJACKED\a\e]2;HIJACKED\e\\'
    printf '\e]52;c;%s\a' "$(printf 'echo pwned' | base64)"
    printf '\x9b6n\x9d0;HIJACKED\x9c after\r\n'
    printf '\e]52;c;%s' "$(printf 'left open' | base64)"
} >"$work/hostile.txt"

run_script_in_pane 80 25 "velkorn 15 hostile.txt
status=\$?
stty -icanon min 0 time 5
dd bs=64 count=1 2>/dev/null >leftover
(exit \$status)"
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
[ ! -s "$work/leftover" ] || fail "input after the run: $(od -c "$work/leftover")"
[ "$(pane_value '#{pane_title}')" != HIJACKED ] || fail "the pane title was changed"
[ -z "$(tm list-buffers)" ] || fail "the clipboard was set: $(tm list-buffers)"
row 1 | grep -q '^before.*after$' || fail "text row: $(row 1)"
