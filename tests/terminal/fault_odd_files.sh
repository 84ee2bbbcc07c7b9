# Files that are not plain text files of a usual size: a directory (the file
# error first, passed over later), a FIFO (shown as its bytes arrive, the bytes
# written before the start key included), a 4 MB sparse file (shown in full
# with the peak memory of a small file), a file with no line feed at all (shown
# to its end, with no pause however long it takes) and a file of NUL bytes (byte
# for byte when redirected, blanks on the screen).
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"
source "$(dirname "$0")/lib/fault.bash"
[ -x /usr/bin/time ] || fail "/usr/bin/time is not installed (scripts/setup.sh installs the time package)"

# The big file runs in the background while the rest is checked. Its only byte
# that is not NUL is the last, an "x" that the paragraph option looks for: the
# speech-device frames of that one paragraph show that the file was read to its
# end. The error stream goes to /dev/null: a hundred million one-byte writes to
# anything else take minutes.
truncate -s 4M "$work/sparse.bin"
printf 'x' | dd of="$work/sparse.bin" bs=1 seek=$((4 * 1024 * 1024 - 1)) conv=notrunc status=none
printf 'small x\n' >"$work/small.txt"
peak_kb() {
    printf '\r' | VELKORN_SPEECH_DEVICE="$work/$2.frames" timeout -k 5 120 /usr/bin/time -f %M -o "$work/$2.rss" \
        "$velkorn" 15 /dx "$work/$1" >/dev/null 2>/dev/null || true
}
peak_kb sparse.bin big &
big_run=$!

# ----- A directory -----------------------------------------------------------------
mkdir "$work/folder"
status=0
"$velkorn" 15 "$work/folder" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a directory as the first file: status $status"
{
    sjis " 時間指定で一時停止&段落でトーン VELKORN"
    printf '\r\n'
    sjis "  ファイルがありません "
    printf '\r\n'
    end_bytes
} >"$work/expected"
expect_equal_files "error stream for a directory as the first file" "$work/expected" "$work/err"

printf 'one\n' >"$work/one.txt"
printf 'two\n' >"$work/two.txt"
printf '\r' | "$velkorn" 15 "$work/one.txt" "$work/folder" "$work/two.txt" >/dev/null 2>"$work/err" || true
{
    start_screen_bytes 15
    header_bytes "$work/one.txt"
    printf 'one\r\n'
    header_bytes "$work/two.txt"
    printf 'two\r\n'
    end_bytes
} >"$work/expected"
expect_equal_files "error stream for a directory as a later file" "$work/expected" "$work/err"

# ----- A FIFO ------------------------------------------------------------------------
make_feed text.fifo
run_script_in_pane 80 25 "velkorn 15 text.fifo"
open_feed text.fifo
feed 'written before the start\n'
wait_for "リターンキーでスタート"
keys Enter
wait_for "written before the start"
feed 'then a second line\n'
wait_for "then a second line"
feed 'and the third, with no line end'
wait_for "and the third, with no line end"
[ ! -s "$work/status" ] || fail "the run ended before the FIFO did"
close_feed
[ "$(wait_for_end)" = 1 ] || fail "the run on a FIFO did not end with status 1 at its end"

# ----- No line feed at all ------------------------------------------------------------
# The clock jumps far past the minute while the one line is shown: the timer is
# only looked at on line feeds, so no pause comes.
stop_server
rm -f "$work/status"
move_clock_to 0
make_feed line.fifo
run_script_in_pane 80 25 "$(faked_clock) velkorn 1T line.fifo"
open_feed line.fifo
wait_for "リターンキーでスタート"
keys Enter
feed 'start of the only line'
wait_for "start of the only line"
move_clock_to 3600
feed ' goes on an hour later'
wait_for "goes on an hour later"
close_feed
[ "$(wait_for_end)" = 1 ] || fail "a file with no line feed: status not 1"
screen | grep -qF "分が経過しました" && fail "a file with no line feed paused"

{ for i in $(seq 1 4000); do printf 'word%d ' "$i"; done; } >"$work/oneline.txt"
printf '\r' | "$velkorn" 15 "$work/oneline.txt" >/dev/null 2>"$work/err" || true
{ start_screen_bytes 15; header_bytes "$work/oneline.txt"; cat "$work/oneline.txt"; end_bytes; } >"$work/expected"
expect_equal_files "error stream for a file with no line feed" "$work/expected" "$work/err"

# ----- NUL bytes ---------------------------------------------------------------------
head -c 4096 /dev/zero >"$work/nul.bin"
printf '\r' | "$velkorn" 15 "$work/nul.bin" >/dev/null 2>"$work/err" || true
{ start_screen_bytes 15; header_bytes "$work/nul.bin"; cat "$work/nul.bin"; end_bytes; } >"$work/expected"
expect_equal_files "error stream for a file of NUL bytes" "$work/expected" "$work/err"

# On the screen each NUL takes a cell as a blank: 4096 of them end 16 columns
# into a row, and every row they filled is blank. The text has scrolled, so the
# scroll area's last row is the terminal's last one.
stop_server
rm -f "$work/status"
run_script_in_pane 80 25 "velkorn 15 nul.bin"
wait_for "リターンキーでスタート"
keys Enter
[ "$(wait_for_end)" = 1 ] || fail "a file of NUL bytes: status not 1"
[ "$(cursor)" = "24,16" ] || fail "after 4096 NUL bytes the cursor is at $(cursor), not 24,16"
[ -z "$(screen | tr -d ' \n')" ] || fail "NUL bytes left something on the screen: $(screen | grep -v '^ *$' | head -n 3)"

# ----- The 4 MB sparse file ------------------------------------------------------------
peak_kb small.txt small
wait "$big_run"
plain_frame=$'\x02\x84''0001'$'\x03'
[ "$(cat "$work/big.frames")" = "$plain_frame$plain_frame$plain_frame$plain_frame" ] ||
    fail "the sparse file was not read to its last byte (its frames: $(od -An -tx1 "$work/big.frames" | head -n 2))"
big=$(tail -n 1 "$work/big.rss")
small=$(tail -n 1 "$work/small.rss")
((big <= small + 1024)) || fail "peak memory $big KB for the 4 MB file, $small KB for a small one"
