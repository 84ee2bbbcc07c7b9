# The time-up prompts under terminfo entries that lie, made with tic in a
# directory of the test's own: one that claims 256 colours over a VT100 and
# whose colour strings would set the clipboard and the title, one that claims
# direct colour with 8 colours, one with a colour count no terminal has. The
# program draws the prompts in its own colour codes for the depth the entry
# claims (direct colour is drawn as the 256 colours that hold the same), never
# sends a string of the entry's, and the prompts stay whole.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"

announcement="  指定の 1分が経過しました  スペースキーを押すと音が止まります"
prompt=" 指定の 1分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
line_number="  4 行目"
terminfo="$work/terminfo"
cat >"$work/liars.src" <<'SRC'
velkorn-liar-256|claims 256 colours and hostile colour strings,
	colors#256, pairs#32767,
	setaf=\E]52;c;SElKQUNLRUQ=\007, setab=\E]2;HIJACKED\007,
	op=\E]2;HIJACKED\007, sgr0=\E]52;c;SElKQUNLRUQ=\007,
	use=vt100,
velkorn-liar-rgb|claims direct colour with 8 colours,
	colors#8, RGB, setaf=\E]2;HIJACKED\007,
	use=vt100,
velkorn-liar-count|a colour count no terminal has,
	colors#32767, setaf=\E]2;HIJACKED\007,
	use=vt100,
SRC
tic -x -o "$terminfo" "$work/liars.src" 2>/dev/null || fail "tic could not make the entries"
cat >"$work/asound.conf" <<CONF
pcm.!default { type file; slave.pcm { type null }; file "/dev/null"; format "raw" }
CONF

# term|the announcement's red and the prompt's yellow as tmux shows them|the line
# number's cyan as the program sent it. Red is the palette's where the
# background is unknown.
while IFS='|' read -r term red yellow cyan; do
    stop_server
    rm -f "$work/status"
    move_clock_to 0
    make_feed text.fifo
    run_script_in_pane 80 25 "ALSA_CONFIG_PATH=asound.conf TERM=$term TERMINFO=$(printf %q "$terminfo") COLORTERM= $(faked_clock) velkorn 1T text.fifo"
    record_pane
    open_feed text.fifo
    feed 'one\ntwo\nthr'
    wait_for "リターンキーでスタート"
    keys Enter
    wait_for_row 3 "thr"
    move_clock_to 61
    feed 'ee\nfour\n'
    wait_for "$announcement"
    [[ "$(row_with_attributes 4)" == $'\e['"${red}m$announcement"* ]] || fail "$term: the announcement is not in $red"
    keys Space
    wait_for_row 4 "$prompt"
    [[ "$(row_with_attributes 4)" == $'\e['"${yellow}m$prompt"* ]] || fail "$term: the prompt is not in $yellow"
    keys C-z
    wait_for_text_in pane.log $'\a'
    keys Escape
    [ "$(wait_for_end)" = 1 ] || fail "$term: status not 1 after Escape"
    close_feed
    log=$(cat "$work/pane.log")
    [[ "$log" != *HIJACKED* && "$log" != *"]52;"* ]] || fail "$term: a string of the entry's was sent"
    [[ "$log" == *$'\e[0;'"${cyan}m$line_number"* ]] || fail "$term: the line number is not in $cyan"
done <<'TABLE'
velkorn-liar-256|31|38;5;136|38;5;30
velkorn-liar-rgb|31|38;5;136|38;5;30
velkorn-liar-count|31|38;5;136|38;5;30
TABLE
echo PASS
