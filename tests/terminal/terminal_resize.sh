# The terminal resized during a run: the screen is drawn again from the model at
# the new size, at once while the program waits at the continue prompt, and at
# the next byte while it shows a file. Narrowed to 60 columns, an 80-column line
# folds over two rows; widened again it is one row; nothing shown is lost.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"

digits=$(printf '%.0s0123456789' {1..8})
prompt_15=" 指定の 15分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"

# row_of TEXT: the first screen row (0-based) that is TEXT.
row_of() {
    screen | grep -nxF -- "$1" | head -n 1 | cut -d: -f1 | awk '{ print $1 - 1 }'
}

# wait_for_row_of TEXT: until a screen row is TEXT.
wait_for_row_of() {
    local i
    for ((i = 0; i < 500; i++)); do
        [ -n "$(row_of "$1")" ] && return 0
        sleep 0.02
    done
    fail "no row ever showed: $1"
}

# wait_for_size WIDTH HEIGHT: until the pane's terminal has that size (tmux sets
# it a moment after it resizes the pane; the program is signalled then).
wait_for_size() {
    local tty i
    tty=$(pane_value '#{pane_tty}')
    for ((i = 0; i < 100; i++)); do
        [ "$(stty -F "$tty" size)" = "$2 $1" ] && return 0
        sleep 0.05
    done
    fail "the terminal never became $1x$2"
}

move_clock_to 0
make_feed text.fifo
run_script_in_pane 80 25 "$(faked_clock) velkorn 15 text.fifo"
open_feed text.fifo
wait_for "リターンキーでスタート"
keys Enter
for n in $(seq -w 1 10); do feed "line $n\\n"; done
# The clock moves once the next line has begun on the screen: the timer check
# at the digits' line end is behind the program then.
feed "$digits\\nline"
wait_for_row_of "line"
move_clock_to 901
feed ' 11\n'
wait_for "$prompt_15"

# Narrower and shorter at the prompt: drawn again at once, each row folded in two.
tm resize-window -t test -x 60 -y 20
wait_for_size 60 20
wait_for "${digits:0:40}"
first=$(row_of "${digits:0:40}")
[ "$(row $((first + 1)))" = "${digits:40}" ] || fail "the long line is not folded: $(row $((first + 1)))"
[ "$(row $((first + 2)))" = "line 11" ] && [ -z "$(row $((first + 3)))" ] ||
    fail "the next model row is not two rows below: $(row $((first + 2)))"
[ "$(row $((first - 2)))" = "line 10" ] || fail "the row above is not two rows up: $(row $((first - 2)))"
prompt_row=$(row_of " 指定の 15分が経過しました  スペースキー")
[ -n "$prompt_row" ] && [ "$(row $((prompt_row + 1)))" = "を押すとつづきをタイプします (END = ESC)" ] ||
    fail "the prompt is not folded over two rows"

# Wider again while the file is being shown: drawn again at the next byte.
keys Space
for n in $(seq 12 30); do feed "line $n\\n"; done
wait_for "line 30"
tm resize-window -t test -x 100 -y 30
wait_for_size 100 30
feed "$digits\\n"
feed 'line 31\n'
wait_for "line 31"
long=$(row_of "$digits")
[ -n "$long" ] || fail "the long line is not one row again"
[ "$(row $((long - 1)))" = "line 30" ] && [ "$(row $((long + 1)))" = "line 31" ] ||
    fail "the rows are not drawn one under the other"
close_feed
[ "$(wait_for_end)" = 1 ] || fail "status not 1"

# Every numbered line is on the screen or in the scrollback, first seen in order.
tm capture-pane -p -t test -S - -E - | grep -x 'line [0-9][0-9]' | awk '!seen[$0]++' >"$work/lines"
seq -f 'line %02g' 1 31 >"$work/expected_lines"
cmp -s "$work/expected_lines" "$work/lines" || { diff "$work/expected_lines" "$work/lines" >&2; fail "lines lost"; }
