# A short display run with every channel redirected and the start key from a
# pipe: the error stream holds the start screen, the header and the file in text
# mode (its CRs dropped, LF as CR LF, a 1Ah ending it); standard output holds the
# paragraph signals' " ESC[1D", written out at the end.
source "$(dirname "$0")/lib/tmux.bash"
{ sjis "一行目。"; printf '\r\r\n'; sjis "　二行目。"; printf '\n'; sjis "　三行目"; printf '\x1a'; sjis "見えない"; } \
    >"$work/text.txt"

status=0
printf '\r' | "$velkorn" 15 "/d。^　" "$work/text.txt" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "status $status, not 1"
{
    sjis " 時間指定で一時停止&段落でトーン VELKORN"
    printf '\r\n\e[16m\e[>5h 15'
    sjis "ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ"
    printf '\e[>5l\e[m'
    sjis "  リターンキーでスタート"
    printf '\r'
    sjis "        ファイルは  $work/text.txt"
    printf '\r\n'
    sjis "一行目。"
    printf '\r\n'
    sjis "　二行目。"
    printf '\r\n'
    sjis "　三行目"
    printf '\e[>5l\e[>1l'
} >"$work/expected"
expect_equal_files "error stream" "$work/expected" "$work/err"
printf ' \e[1D \e[1D' >"$work/expected"
expect_equal_files "standard output" "$work/expected" "$work/out"

# Escape from the pipe ends the run at the prompt; its erase goes to standard output.
printf '\e' | "$velkorn" 15 "$work/text.txt" >"$work/out" 2>/dev/null || true
printf '\e[0K' >"$work/expected"
expect_equal_files "standard output" "$work/expected" "$work/out"
