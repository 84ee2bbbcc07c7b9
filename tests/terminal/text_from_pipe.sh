# A text from standard input: "-", /dev/stdin, /dev/fd/0 and the file's own
# name read it, and the keys come from the terminal, so that no byte of the text
# is taken for a key: the start prompt waits for Return, and the text is shown
# from its first line to its last (more than one read of keys long). Escape at
# the prompt ends the run. With no terminal to read keys from, or standard input
# the terminal itself, one sentence says so before anything is shown.
source "$(dirname "$0")/lib/tmux.bash"
{
    sjis "はじまりの行"
    printf '\r\n'
    for i in 1 2 3 4 5 6; do
        printf "line $i %.0s" {1..12}
        printf '\r\n'
    done
    sjis "おわりの行"
    printf '\r\n'
} >"$work/book.txt"
gzip -c "$work/book.txt" >"$work/book.txt.gz"
[ "$(stat -c %s "$work/book.txt")" -gt 256 ] || fail "the text is shorter than a read of keys"

# in_pane COMMAND: the command in a new pane, the last one's status gone.
in_pane() {
    rm -f "$work/status"
    run_script_in_pane 80 25 "$1"
}

# shown_whole COMMAND: the command in a pane; after Return the whole text.
shown_whole() {
    in_pane "$1"
    wait_for "リターンキーでスタート"
    keys Enter
    local status
    status=$(wait_for_end)
    [ "$status" = 1 ] || fail "$1: status $status, not 1"
    # The screen may lag behind the end: it has the last line, then the rest.
    wait_for "おわりの行"
    screen >"$work/screen"
    grep -qxF "はじまりの行" "$work/screen" || fail "$1: the first line is not shown whole"
    grep -qF "line 1 line 1" "$work/screen" || fail "$1: the second line is missing"
}

shown_whole "cat book.txt | velkorn 15 -"
shown_whole "zcat book.txt.gz | velkorn 15 -"
shown_whole "cat book.txt | velkorn 15 /dev/stdin"
shown_whole "velkorn 15 /dev/fd/0 <book.txt"
shown_whole "velkorn 15 book.txt <book.txt"
# Among other texts, in paragraph mode.
shown_whole "cat book.txt | velkorn 15 /d。 - book.txt"

# Escape at the start prompt comes from the terminal too.
in_pane "cat book.txt | velkorn 15 -"
wait_for "リターンキーでスタート"
keys Escape
[ "$(wait_for_end)" = 1 ] || fail "Escape: status not 1"
! screen | grep -qF "はじまり" || fail "Escape at the prompt showed the text"

# Standard input the terminal itself.
in_pane "velkorn 15 -"
[ "$(wait_for_end)" = 1 ] || fail "stdin the terminal: status not 1"
screen | tr -d "\n" | grep -qF 'velkorn: the text "-" is standard input, which is the terminal the keys come from' ||
    fail "stdin the terminal: no sentence says why"

# No terminal at all: a new session with none.
status=0
setsid -w bash -c "cat $(printf %q "$work/book.txt") | $(printf %q "$velkorn") 15 -" >"$work/out" 2>"$work/err" </dev/null ||
    status=$?
[ "$status" = 1 ] || fail "no terminal: status $status"
[ ! -s "$work/out" ] || fail "no terminal: something was written to standard output"
grep -qF 'velkorn: the text "-" is standard input, and there is no terminal to read the keys from' "$work/err" ||
    { cat "$work/err" >&2; fail "no terminal: no sentence says why"; }
[ "$(wc -l <"$work/err")" = 1 ] || { cat "$work/err" >&2; fail "no terminal: more than the sentence was shown"; }

# Keys from a pipe where standard input is no text, as before.
printf '\r' | "$velkorn" 15 "$work/book.txt" >"$work/out" 2>"$work/err" || status=$?
grep -qaF "$(sjis おわりの行)" "$work/err" || fail "keys from a pipe: the text was not shown"
echo PASS
