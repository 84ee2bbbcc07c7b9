# With no terminal at all the channels get exactly the bytes the program writes:
# the usage error on the error stream in code page 932, each line feed as CR LF,
# the direct console's banner among them, nothing on standard output.
source "$(dirname "$0")/lib/tmux.bash"

status=0
"$velkorn" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "status $status, not 1"
{
    sjis " 時間指定で一時停止&段落でトーン VELKORN"
    printf '\r\n'
    sjis "  時間(分) 段落形態文字列(省略可) ファイル名を指定して下さい。"
    printf '\r\n'
    sjis '  (例)  A>VELKORN 15T "/D。^　" FILE.TXT (リターン)  ^ は改行を意味します。'
    printf '\r\n\e[>5l\e[>1l'
} >"$work/expected"
expect_equal_files "error stream" "$work/expected" "$work/err"
[ ! -s "$work/out" ] || fail "standard output is not empty"

# The minutes error, its "～" the pair 81h 60h.
"$velkorn" 0 x </dev/null >"$work/out" 2>"$work/err" || true
{
    sjis " 時間指定で一時停止&段落でトーン VELKORN"
    printf '\r\n'
    sjis "  時間数値指定に謝りがあります。正しい数値を入力して下さい。  １～９９９"
    printf '\r\n\e[>5l\e[>1l'
} >"$work/expected"
expect_equal_files "error stream" "$work/expected" "$work/err"
