# A Shift-JIS file is shown as the PC-98 shows it: kanji and kana, half-width
# katakana, the NEC special characters, the yen sign for 5Ch, and a double-byte
# character that does not fit in the 80th column goes to the next row.
source "$(dirname "$0")/lib/tmux.bash"
{
    sjis "日本語のテキスト、ｶﾀｶﾅ、①②Ⅲ㍉、C:\\TEXT"
    printf '\r\n'
    printf 'x%.0s' {1..79}
    sjis "漢字"
    printf '\r\n'
    printf '\x85\x40\x85\x7b\x86\xa2\x86\x45\r\n'  # PC-98 row 85h and 86h
} >"$work/sjis.txt"

run_in_pane 15 sjis.txt
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
# ① and Ⅲ take two columns on the PC-98 and one here: a blank keeps their place.
[ "$(row 1)" = "日本語のテキスト、ｶﾀｶﾅ、① ② Ⅲ ㍉、C:¥TEXT" ] || fail "row 1: $(row 1)"
[ "$(row 2)" = "$(printf 'x%.0s' {1..79})" ] || fail "row 2: $(row 2)"
[ "$(row 3)" = "漢字" ] || fail "row 3: $(row 3)"
# The full-width line of 86A2h, drawn one column wide here, is carried on into
# its second column, so a frame has no gaps.
[ "$(row 4)" = "!¥──│" ] || fail "row 4: $(row 4)"
