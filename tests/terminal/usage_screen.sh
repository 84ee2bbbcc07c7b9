# With no arguments: the banner and both usage lines in UTF-8, status 1.
source "$(dirname "$0")/lib/tmux.bash"

run_in_pane
status=$(wait_for_end)
[ "$status" = 1 ] || fail "status $status, not 1"
[ "$(row 0)" = " 時間指定で一時停止&段落でトーン VELKORN" ] || fail "banner row: $(row 0)"
[ "$(row 1)" = "  時間(分) 段落形態文字列(省略可) ファイル名を指定して下さい。" ] || fail "usage row 1: $(row 1)"
[ "$(row 2)" = '  (例)  A>VELKORN 15T "/D。^　" FILE.TXT (リターン)  ^ は改行を意味します。' ] ||
    fail "usage row 2: $(row 2)"
[ "$(pane_value '#{cursor_y},#{cursor_x},#{cursor_flag}')" = "3,0,1" ] || fail "cursor not shown below the usage"
