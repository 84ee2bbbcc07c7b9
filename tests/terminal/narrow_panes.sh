# Panes of 1 to 5 columns: every character of the text is drawn, in order, on
# the screen or into the scrollback; a double-width character on a pane of two
# columns on a row of its own, on one of one column as a stand-in of one column.
# (A pane of 20 columns and more: terminal_sizes.sh.)
source "$(dirname "$0")/lib/tmux.bash"
{
    sjis "ab日本語です。"
    printf '\n'
    sjis "end　line."
    printf '\n'
} >"$work/text.txt"

# drawn: the pane and its scrollback as one string, without line ends and
# ASCII spaces.
drawn() {
    tm capture-pane -p -J -S - -t test | tr -d '\n '
}

for case in "1 ab******endline." "2 ab日本語です。end　line." "3 ab日本語です。end　line." \
    "4 ab日本語です。end　line." "5 ab日本語です。end　line."; do
    read -r width want <<<"$case"
    rm -f "$work/status"
    run_script_in_pane "$width" 10 "printf '\\r' | velkorn 15 text.txt"
    [ "$(wait_for_end)" = 1 ] || fail "$width columns: status not 1"
    for ((i = 0; i < 200; i++)); do
        [[ "$(drawn)" == *"$want"* ]] && break
        sleep 0.05
    done
    [[ "$(drawn)" == *"$want"* ]] || fail "$width columns: drawn as $(drawn), not with $want"
    if [ "$width" = 2 ]; then
        # Each double-width character on a row of its own.
        tm capture-pane -p -S - -t test >"$work/rows"
        for c in 日 本 語 で す 。; do
            grep -qx "$c" "$work/rows" || fail "2 columns: $c is not on a row of its own"
        done
    fi
done
echo PASS
