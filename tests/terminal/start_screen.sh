# The start screen: the notice hidden (blanks of its width, concealed, so that no
# terminal can show it), the start prompt at its column on the notice's row, the
# cursor shown while waiting and after the run.
source "$(dirname "$0")/lib/tmux.bash"
printf 'A\r\n' >"$work/a.txt"

run_in_pane 15 a.txt
wait_for "リターンキーでスタート"
blanks=$(printf '%52s' '')
# The 52 columns of the notice, then the prompt drawn on the same row.
[ "$(row 1)" = "$blanks  リターンキーでスタート" ] || fail "start row: $(row 1)"
! screen | grep -qF "ﾌﾝｺﾞﾄﾆ" || fail "the notice's text is in the pane"
[[ "$(screen_with_attributes | sed -n 2p)" == $'\e[8m'"$blanks"$'\e[0m'*"  リターンキーでスタート" ]] ||
    fail "the notice's blanks are not concealed, or the prompt is"
[ "$(pane_value '#{cursor_y},#{cursor_x},#{cursor_flag}')" = "1,0,1" ] || fail "cursor not at the prompt's start"

keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
[ "$(row 0)" = "        ファイルは  a.txt" ] || fail "header row: $(row 0)"
[ "$(row 1)" = "A" ] || fail "text row: $(row 1)"
[ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "cursor hidden after the run"
