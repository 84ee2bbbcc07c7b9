# The PC-98 screen on terminals of other sizes than 80x25, and started where a
# shell left its cursor: nothing the program shows is lost. For each pane of the
# table: the banner is kept on the start screen and on the usage screen, whose
# lines read whole; what the shell showed before is kept in the scrollback
# when the screen is cleared; every line of a numbered file
# is on the screen or in the pane's scrollback, in order; the continue prompt of
# a 15-minute and of a 150-minute pause can be read whole on the screen (on a
# narrow pane each 80-column row is folded over terminal rows).
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"

# width height command-before-the-program
panes=(
    "80 25 :"
    "80 20 :"
    "80 12 :"
    "60 20 :"
    "120 40 :"
    "80 25 seq 60"
    "80 40 seq 60"
)

banner=" 時間指定で一時停止&段落でトーン VELKORN"
prompt_15=" 指定の 15分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
prompt_150=" 指定の 150分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
usage_1="  時間(分) 段落形態文字列(省略可) ファイル名を指定して下さい。"
usage_2="  (例)  A>VELKORN 15T \"/D。^　\" FILE.TXT (リターン)  ^ は改行を意味します。"

# Everything the pane holds, its scrollback first.
everything() {
    tm capture-pane -p -t test -S - -E -
}

# readable TEXT: TEXT is on the screen whole, on one row or on up to three rows
# that follow each other (a folded row may start its next part with the blank
# right half of a double-byte character, so blanks are not compared).
readable() {
    local text=${1// /}
    screen | awk -v text="$text" '
        { gsub(/ /, ""); rows[NR] = $0 }
        END {
            for (i = 1; i <= NR; i++)
                if (rows[i] == text || rows[i] rows[i + 1] == text || rows[i] rows[i + 1] rows[i + 2] == text)
                    found = 1
            exit !found
        }'
}

wait_until_readable() {
    local i
    for ((i = 0; i < 200; i++)); do
        readable "$1" && return 0
        sleep 0.05
    done
    fail "$pane: not readable whole: $1"
}

# start_fed_run MINUTES: the program on a fed FIFO in the pane of the table,
# through the start screen; the banner must be on the screen there.
start_fed_run() {
    stop_server
    rm -f "$work/status"
    move_clock_to 0
    make_feed text.fifo
    run_script_in_pane "$width" "$height" "$before; $(faked_clock) velkorn $1 text.fifo"
    open_feed text.fifo
    wait_for "リターンキーでスタート"
    screen | grep -qxF -- "$banner" || fail "$pane: the banner is not on the start screen"
    # As in xterm, a clear wipes the screen and keeps nothing of it: what the
    # shell showed before the run must have gone into the scrollback first.
    tm set -gw scroll-on-clear off
    keys Enter
}

for pane in "${panes[@]}"; do
    read -r width height before <<<"$pane"

    stop_server
    rm -f "$work/status"
    run_script_in_pane "$width" "$height" "$before; velkorn"
    [ "$(wait_for_end)" = 1 ] || fail "$pane: the usage exit's status is not 1"
    screen | grep -qxF -- "$banner" || fail "$pane: the banner is not on the usage screen"
    readable "$usage_1" && readable "$usage_2" || fail "$pane: the usage lines do not read whole"

    # 15 minutes: sixty numbered lines with a pause after line 30.
    start_fed_run 15
    for n in $(seq -w 1 30); do feed "line $n\\n"; done
    wait_for "line 30"
    move_clock_to 901
    feed 'line 31\n'
    wait_until_readable "$prompt_15"
    keys Space
    for n in $(seq 32 60); do feed "line $n\\n"; done
    close_feed
    [ "$(wait_for_end)" = 1 ] || fail "$pane: status not 1"
    if [ "$before" = "seq 60" ]; then
        everything | grep -x '[0-9]\+' >"$work/shell_lines"
        seq 60 | cmp -s - "$work/shell_lines" || fail "$pane: the shell's lines before the run were lost"
    fi
    everything | grep -x 'line [0-9][0-9]' >"$work/lines"
    seq -f 'line %02g' 1 60 >"$work/expected_lines"
    if ! cmp -s "$work/expected_lines" "$work/lines"; then
        diff "$work/expected_lines" "$work/lines" >&2 || true
        fail "$pane: the numbered lines are not all there, in order"
    fi

    # 150 minutes: the prompt's ")" goes to the next model row.
    start_fed_run 150
    feed 'line 01\n'
    wait_for "line 01"
    move_clock_to 9001
    feed 'line 02\n'
    wait_until_readable "$prompt_150"
    keys Escape
    [ "$(wait_for_end)" = 1 ] || fail "$pane: status not 1 after Escape"
    close_feed
done
