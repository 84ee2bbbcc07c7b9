# A control string left open in one file holds nothing up: the PC-98 console
# takes ESC ] as two bytes it does not know and draws what follows, so the rest
# of that file, the next file and their sequences are shown and act, and the
# terminal's title stays as it was.
source "$(dirname "$0")/lib/tmux.bash"
printf 'one\e]0;an open title\r\nstill one\r\n' >"$work/a.txt"
printf 'two \e[31mred\e[m\r\n' >"$work/b.txt"

run_in_pane 15 a.txt b.txt
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
screen | grep -qx 'one0;an open title' || fail "the string's text is not drawn"
screen | grep -qx 'still one' || fail "the rest of the first file is not shown"
screen | grep -qx 'two red' || fail "the second file is not shown"
screen_with_attributes | grep -F 'two' | grep -qE $'\e\\[([0-9]+;)*31m''red' || fail "the second file's colour did not act"
[ "$(pane_value '#{pane_title}')" != "an open title" ] || fail "the pane title was changed"
