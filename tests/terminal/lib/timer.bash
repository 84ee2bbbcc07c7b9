# Helpers for tests of the minute timer, sourced after tmux.bash: a clock that
# the test moves on while the program runs, a text that the test feeds line by
# line, and a record of everything the pane was sent.
#
# The clock is libfaketime's, preloaded into the program, with its offset read
# from a file on every call. Both the calendar clock and CLOCK_MONOTONIC move:
# with FAKETIME_DONT_FAKE_MONOTONIC=1, libfaketime 0.9.10 refuses every sleep
# until an absolute CLOCK_MONOTONIC deadline (EINVAL), the kind the program's
# waits use, so a wait such as the 700 ms of the line number may not last. With
# both clocks faked the sleep is taken and keeps its length: a jump can shorten
# at most the wait in progress, and the tests jump only while the program is
# blocked reading the text.

faketime_library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1 || true)
[ -n "$faketime_library" ] && [ -f "$faketime_library" ] ||
    fail "libfaketime is not installed (scripts/setup.sh installs the faketime package)"

clock_file="$work/clock"
printf '+0\n' >"$clock_file"

# The environment assignments that run a command on the moved clock.
faked_clock() {
    printf 'LD_PRELOAD=%q FAKETIME_TIMESTAMP_FILE=%q FAKETIME_NO_CACHE=1' "$faketime_library" "$clock_file"
}

# move_clock_to SECONDS: the program's clock runs SECONDS ahead of the real one.
# The file is replaced in one rename, so the program never reads it half written.
move_clock_to() {
    printf '+%d\n' "$1" >"$clock_file.new"
    mv "$clock_file.new" "$clock_file"
}

# make_feed NAME: a FIFO in $work for the program to read as its text file.
# open_feed NAME then opens it for the test to write into with feed; the
# program's own open waits until then. The test holds it for reading and writing,
# so that its open never blocks; it opens it only once the tmux server has
# started, so that the server holds no copy and close_feed ends the text.
make_feed() {
    rm -f "$work/$1"
    mkfifo "$work/$1"
}

open_feed() {
    exec {feed_fd}<>"$work/$1"
}

# feed TEXT: bytes for the program to read (printf escapes allowed).
feed() {
    printf "$1" >&"$feed_fd"
}

close_feed() {
    exec {feed_fd}>&-
}

# record_pane: from now on, every byte the program sends to the pane goes to
# $work/pane.log too, so that the order of what flashed by can be checked.
record_pane() {
    : >"$work/pane.log"
    tm pipe-pane -t test -o "cat >>$(printf %q "$work/pane.log")"
}

# wait_for_row N TEXT [SECONDS]: until row N (0-based) is TEXT. It polls often:
# some rows hold their text for well under a second.
wait_for_row() {
    local n=$1 text=$2 limit=${3:-10} i
    for ((i = 0; i < limit * 50; i++)); do
        [ "$(row "$n")" = "$text" ] && return 0
        sleep 0.02
    done
    fail "row $n never showed: $text (it shows: $(row "$n"))"
}

# Row N with its attributes as sequences, starting from the normal rendition
# (a capture of the whole screen leaves out what carries over from the row before).
row_with_attributes() {
    tm capture-pane -p -e -t test -S "$1" -E "$1"
}

cursor() {
    pane_value '#{cursor_y},#{cursor_x}'
}
