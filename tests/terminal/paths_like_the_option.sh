# A first file whose path begins with /d or /D, as Linux writes them (the shell's
# <(...), /dev/fd/N, /dev/null): shown as a file, not taken for the paragraph
# option. A pattern that names no file keeps its meaning.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
cd "$work"
printf 'first text\n' >first.txt
printf 'second text\n' >second.txt
printf 'one x\ntwo\n' >pattern.txt

status=0
printf '\r' | "$velkorn" 15 <(printf 'piped text\n') >out 2>err || status=$?
[ "$status" = 1 ] || fail "process substitution: status $status, not 1: $(cat err)"
grep -qaF "piped text" err || fail "process substitution: the text was not shown: $(cat err)"
grep -qaF "$(sjis "ファイルは  ")/dev/fd/" err || fail "process substitution: no header for /dev/fd/N"

status=0
printf '\r' | "$velkorn" 15 /dev/fd/9 second.txt 9<first.txt >out 2>err || status=$?
[ "$status" = 1 ] || fail "/dev/fd/9: status $status, not 1: $(cat err)"
{ start_screen_bytes 15; header_bytes /dev/fd/9; text_mode_bytes first.txt; header_bytes second.txt;
  text_mode_bytes second.txt; end_bytes; } >expected
expect_equal_files "the error stream of /dev/fd/9 and a second file" expected err

status=0
printf '\r' | "$velkorn" 15 /dev/null >out 2>err || status=$?
[ "$status" = 1 ] && grep -qaF "$(sjis "ファイルは  ")/dev/null" err || fail "/dev/null: not shown as a file: $(cat err)"

# No file is named /dx: the paragraph option, one plain frame set per x.
status=0
printf '\r' | VELKORN_SPEECH_DEVICE=frames "$velkorn" 15 /dx pattern.txt >out 2>err || status=$?
[ "$status" = 1 ] || fail "/dx: status $status"
[ "$(cat frames)" = "$(printf '\x02\x840001\x03%.0s' 1 2 3 4)" ] || fail "/dx is no longer the option: $(od -c frames | head)"
echo PASS
