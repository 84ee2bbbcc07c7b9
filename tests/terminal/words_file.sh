# The user's words file when it is not what it should be: a FIFO nothing
# writes to, /dev/zero, a directory, a file past the size bound, one the user
# may not read. Each is passed over with one sentence before anything is shown,
# and the run goes on, its text read aloud. A reading that is not kana is
# refused with its line named, and the engine never gets it.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"

printf 'pcm.!default { type file; slave.pcm { type null }; file "/dev/null"; format "raw" }\n' >"$work/sound.conf"
printf 'foo and Debian\n' >"$work/text.txt"
mkdir -p "$work/config/velkorn" "$work/cache"
chmod 755 "$work"
words="$work/config/velkorn/words"
# The engine as the program runs it, keeping every line it is given.
cat >"$work/engine.sh" <<SCRIPT
#!/bin/sh
tee -a "$work/engine.log" | exec /usr/bin/open_jtalk "\$@"
SCRIPT
chmod 755 "$work/engine.sh"

# run_with_words [COMMAND PREFIX...]: a redirected run (which shows the text but
# says nothing of it: only a terminal's text is read aloud), its error stream in
# $work/err; fails unless the run went on to the text's end.
run_with_words() {
    local status=0
    : >"$work/engine.log"
    printf '\r' | XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" ALSA_CONFIG_PATH="$work/sound.conf" \
        VELKORN_VOICE=jtalk VELKORN_JTALK="$work/engine.sh" timeout -k 5 60 "$@" "$velkorn" 15 "$work/text.txt" \
        >/dev/null 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "words file $what: status $status, not the end of a run that went on"
}

# expect_told SENTENCE: the run said SENTENCE first, once, and then showed the text.
expect_told() {
    {
        printf 'velkorn: %s\n' "$1"
        start_screen_bytes 15
        header_bytes "$work/text.txt"
        printf 'foo and Debian\r\n'
        end_bytes
    } >"$work/expected"
    expect_equal_files "error stream for a words file that is $what" "$work/expected" "$work/err"
}

what="a FIFO"
mkfifo "$words"
run_with_words
expect_told "the words file $words is a FIFO, not a file of words, and is passed over."
rm "$words"

what="/dev/zero"
ln -s /dev/zero "$words"
run_with_words
expect_told "the words file $words is a device, not a file of words, and is passed over."
rm "$words"

what="a directory"
mkdir "$words"
run_with_words
expect_told "the words file $words is a directory, not a file of words, and is passed over."
rmdir "$words"

what="past the size bound"
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' 'a' >"$words"
run_with_words
expect_told "the words file $words is larger than 1024 KB, and is passed over."

# A reading with an escape sequence, one with Latin letters, and good ones.
what="with readings that are not kana"
printf 'Debian\t\e]0;PWN\a デビアン abc\n# a note\nfoo\tふー\nbar\tバー\nbaz\tバズ1\n' >"$words"
run_with_words
expect_told "the words file $words: the readings on lines 1 and 5 are not kana (hiragana, katakana and the long-vowel mark alone), so those lines are passed over."
# Read aloud in a terminal: the user's reading is said, the refused one never given.
: >"$work/engine.log"
run_script_in_pane 80 25 "XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache ALSA_CONFIG_PATH=sound.conf VELKORN_VOICE=jtalk VELKORN_JTALK=$work/engine.sh velkorn 15 text.txt"
wait_for "リターンキーでスタート" 30
keys Enter
[ "$(wait_for_end 60)" = 1 ] || fail "the run read aloud did not end with status 1"
grep -q "ふー" "$work/engine.log" || { od -c "$work/engine.log" | head >&2; fail "the user's reading of foo did not reach the engine"; }
! grep -q $'\e\|PWN' "$work/engine.log" || fail "the refused reading reached the engine"
stop_server

# The tests run as root, who may read any file: the run drops to nobody's user,
# for whom a file of mode 000 is unreadable.
what="unreadable"
chmod 000 "$words"
chmod -R a+rwX "$work/config" "$work/cache" "$work/engine.log"
chmod 000 "$words"
chmod a+r "$work/text.txt" "$work/sound.conf"
if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$velkorn"; then
    echo "SKIPPED: an unreadable words file: the program cannot be run as nobody here" >&2
    exit 77
fi
run_with_words setpriv --reuid=65534 --regid=65534 --clear-groups
expect_told "the words file $words cannot be read: permission denied, and is passed over."
echo PASS
