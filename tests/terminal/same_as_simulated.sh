# The same runs on the simulated PC-98 and in a real terminal give the same 80
# columns on every row: the start screen; a file with long lines, double-byte
# characters at the wrap, tabs, backspaces, cursor moves, erases and a locate.
source "$(dirname "$0")/lib/tmux.bash"
sim_screen="$(dirname "$velkorn")/tests/sim_screen"
[ -x "$sim_screen" ] || fail "no $sim_screen"

{
    printf 'x%.0s' {1..79}; sjis "漢字は次の行へ"; printf '\r\n'
    printf 'y%.0s' {1..81}; printf '\r\n'
    sjis "$(printf '全%.0s' {1..40})"; printf '\r\n'
    sjis "$(printf '角%.0s' {1..45})ｶﾅ"; printf '\r\n'
    printf 'a\tb\tc\bC\r\n'
    printf 'abcdef\e[3Dxy\e[K\r\n'
    printf 'up\e[2Aover\e[2B\r\n'
    printf '\e[20;30Hlocated\e=\x37\x25at\r\n'
    sjis "①②は二桁、ｱｲｳは一桁"; printf '\r\n'
} >"$work/MIXED.TXT"

# compare NAME FIRST: the simulated scroll area ($work/expected, its 24 rows
# above the function-key line) against the pane's 24 rows from row FIRST. Once
# the text has scrolled, the scroll area ends on the terminal's last row (the
# function-key line is never drawn), so that what scrolls off goes into the
# terminal's scrollback: it is then one row lower than on the PC-98.
compare() {
    head -n 24 "$work/expected" >"$work/expected_rows"
    screen | sed -n "$(($2 + 1)),$(($2 + 24))p" >"$work/actual"
    if ! diff -u "$work/expected_rows" "$work/actual" >"$work/diff"; then
        cat "$work/diff" >&2
        fail "$1: the terminal differs from the simulated screen"
    fi
}

cd "$work"
"$sim_screen" first-key $'\e' "15 MIXED.TXT" MIXED.TXT MIXED.TXT >expected
run_in_pane 15 MIXED.TXT
wait_for "リターンキーでスタート"
compare "start screen" 0

keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
"$sim_screen" end $'\r' "15 MIXED.TXT" MIXED.TXT MIXED.TXT >expected
compare "the file shown" 1

stop_server
rm -f status
"$sim_screen" end $'\r' "15 SAMPLE.TXT" SAMPLE.TXT "$source_dir/samples/sample.txt" >expected
cp "$source_dir/samples/sample.txt" SAMPLE.TXT
run_in_pane 15 SAMPLE.TXT
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1 on the sample"
compare "the sample text" 1
