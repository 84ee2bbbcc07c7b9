# On a pane 120 columns wide the text still wraps after the 80th column, as on
# the PC-98 screen.
source "$(dirname "$0")/lib/tmux.bash"
{ printf '%.0s0123456789' {1..10}; printf '\r\n'; sjis "$(printf 'あ%.0s' {1..45})"; printf '\r\n'; } >"$work/long.txt"

run_script_in_pane 120 25 "velkorn 15 long.txt"
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "status not 1"
tens=$(printf '%.0s0123456789' {1..8})
[ "$(row 1)" = "$tens" ] || fail "row 1: $(row 1)"
[ "$(row 2)" = "01234567890123456789" ] || fail "row 2: $(row 2)"
[ "$(row 3)" = "$(printf 'あ%.0s' {1..40})" ] || fail "row 3: $(row 3)"
[ "$(row 4)" = "あああああ" ] || fail "row 4: $(row 4)"
