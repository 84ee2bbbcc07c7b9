# The start screen: the notice in the concealed attribute, the start prompt at
# its column on the notice's row, the cursor shown while waiting and after the run.
source "$(dirname "$0")/lib/tmux.bash"
printf 'A\r\n' >"$work/a.txt"

run_in_pane 15 a.txt
wait_for "リターンキーでスタート"
notice=" 15ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ"
# The 52 columns of the notice, then the prompt drawn on the same row.
[ "$(row 1)" = "$notice  リターンキーでスタート" ] || fail "start row: $(row 1)"
screen_with_attributes | sed -n 2p | grep -qF $'\e[8m'" 15ﾌﾝ" || fail "the notice is not concealed"
screen_with_attributes | sed -n 2p | grep -qF "ﾀﾞﾝ"$'\e[0m' || fail "the prompt is concealed"
[ "$(pane_value '#{cursor_y},#{cursor_x},#{cursor_flag}')" = "1,0,1" ] || fail "cursor not at the prompt's start"

keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
[ "$(row 0)" = "        ファイルは  a.txt" ] || fail "header row: $(row 0)"
[ "$(row 1)" = "A" ] || fail "text row: $(row 1)"
[ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "cursor hidden after the run"
