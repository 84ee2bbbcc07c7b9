# Arguments that are not valid UTF-8, or that hold characters code page 932
# lacks: the checks and the display take them like any other argument (each
# such byte or character reads as "?"), and a file is opened by its own bytes,
# also when two names read the same.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
cd "$work"
plain_frames=$(printf '\x02\x840001\x03%.0s' 1 2 3 4)

# run_redirected ARGUMENTS...: a run with the start key from a pipe; the error
# stream in err, the speech-device frames in frames, the status printed.
run_redirected() {
    local status=0
    rm -f frames
    printf '\r' | VELKORN_SPEECH_DEVICE=frames "$velkorn" "$@" >out 2>err || status=$?
    echo "$status"
}

# ----- File names, each shown with its own content -------------------------------------
printf 'invalid\n' >$'bad\xff.txt'
printf 'other invalid\n' >$'bad\xfe.txt'
printf 'literal\n' >'bad?.txt'
printf 'emoji\n' >'絵😀.txt'
# NAME|SHOWN AS (UTF-8)
cases=(
    $'bad\xff.txt|bad?.txt'
    $'bad\xfe.txt|bad?.txt'
    'bad?.txt|bad?.txt'
    '絵😀.txt|絵?.txt'
)
names=()
{
    start_screen_bytes 15
    for c in "${cases[@]}"; do
        name=${c%%|*}
        names+=("$name")
        header_bytes "$(sjis "${c#*|}")"
        text_mode_bytes "$name"
    done
    end_bytes
} >expected
[ "$(run_redirected 15 "${names[@]}")" = 1 ] || fail "the run on odd names did not end with status 1"
expect_equal_files "error stream for names that read the same" expected err

# The same on the terminal.
run_in_pane 15 '絵😀.txt' $'bad\xff.txt'
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "the run in the pane did not end with status 1"
[ "$(row 0)" = "        ファイルは  絵?.txt" ] || fail "header row: $(row 0)"
[ "$(row 1)" = "emoji" ] || fail "first file's row: $(row 1)"
[ "$(row 2)" = "        ファイルは  bad?.txt" ] || fail "second header row: $(row 2)"
[ "$(row 3)" = "invalid" ] || fail "second file's row: $(row 3)"

# ----- The checks ---------------------------------------------------------------------
# A first file that does not exist under its odd name: the file error.
[ "$(run_redirected 15 $'missing\xff.txt')" = 1 ] || fail "missing odd name: status not 1"
grep -qF "$(sjis "ファイルがありません")" err || fail "missing odd name: no file error"
# Minutes with an invalid byte before the number read as 0: the minutes error.
[ "$(run_redirected $'\xff15' 'bad?.txt')" = 1 ] || fail "odd minutes: status not 1"
grep -qF "$(sjis "時間数値指定に謝りがあります")" err || fail "odd minutes: no minutes error"
# After the number it is only a byte that is not T: 15 minutes, the file shown.
[ "$(run_redirected $'15\xff' 'bad?.txt')" = 1 ] || fail "minutes 15 and an odd byte: status not 1"
{ start_screen_bytes 15; header_bytes 'bad?.txt'; printf 'literal\r\n'; end_bytes; } >expected
expect_equal_files "error stream for minutes 15 and an odd byte" expected err

# A pattern of a character code page 932 lacks is the pattern "?": the text's
# two question marks give two paragraphs.
printf 'who? what?\nnothing\n' >questions.txt
[ "$(run_redirected 15 '/d😀' questions.txt)" = 1 ] || fail "odd pattern: status not 1"
[ "$(cat frames)" = "$plain_frames$plain_frames" ] || fail "odd pattern: frames $(od -An -tx1 frames | head -n 3)"
