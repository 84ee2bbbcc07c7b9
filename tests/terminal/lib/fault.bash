# Helpers for the fault tests, sourced after tmux.bash: the bytes a redirected
# run writes to the error stream, and a watch on the program's process.

# start_screen_bytes MINUTES: the banner, the hidden notice and the start prompt.
start_screen_bytes() {
    sjis " 時間指定で一時停止&段落でトーン VELKORN"
    printf '\r\n\e[16m\e[>5h %s' "$1"
    sjis "ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ"
    printf '\e[>5l\e[m'
    sjis "  リターンキーでスタート"
    printf '\r'
}

# header_bytes NAME: a file's header line, NAME given in code page 932.
header_bytes() {
    sjis "        ファイルは  "
    printf '%s\r\n' "$1"
}

# text_mode_bytes FILE: what showing FILE writes: its data up to a 1Ah, carriage
# returns dropped, each line feed as CR LF.
text_mode_bytes() {
    perl -0777 -pe 's/\x1a.*//s; s/\r//g; s/\n/\r\n/g' "$1"
}

# The restore sequence every run ends with.
end_bytes() {
    printf '\e[>5l\e[>1l'
}

# gone_within MS PID: whether PID has ended (or is a zombie waiting for its
# parent) within MS milliseconds.
gone_within() {
    local limit=$1 pid=$2 start state
    start=$(date +%s%N)
    while :; do
        state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
        [ "$state" = gone ] || [ "$state" = Z ] && return 0
        (( ($(date +%s%N) - start) / 1000000 < limit )) || return 1
        sleep 0.01
    done
}
