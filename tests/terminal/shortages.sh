# A run short of descriptors is told so, never that a file is missing, that the
# sound card cannot be opened or that the engine's packages need reinstalling:
# a limit lower than a run needs is raised where the hard limit lets it, else
# the start says so; with the descriptors taken by a parent that leaked them,
# each run shows its text whole or ends naming the shortage.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"

# LeakSanitizer needs descriptors of its own at the end, which these runs lack.
[ "${VELKORN_SANITIZED:-0}" = 1 ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

printf 'pcm.!default { type file; slave.pcm { type null }; file "/dev/null"; format "raw" }\n' >"$work/sound.conf"
printf 'a text that exists\n' >"$work/text.txt"
printf '\r' >"$work/return"
voice=(/usr/bin/env ALSA_CONFIG_PATH="$work/sound.conf" XDG_CACHE_HOME="$work/cache" VELKORN_VOICE=jtalk)

# ----- A limit too low for any run ---------------------------------------------
status=0
(ulimit -n 10 && exec "$velkorn" 15 "$work/text.txt" <"$work/return" >/dev/null 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "limit 10: status $status"
expected="velkorn: only 10 files may be open at once (ulimit -n), and a run needs 16: raise the limit with ulimit -n 16 or more."
[ "$(cat "$work/err")" = "$expected" ] || fail "limit 10: $(cat "$work/err")"
status=0
(ulimit -n 20 && exec "${voice[@]}" "$velkorn" 15 "$work/text.txt" <"$work/return" >/dev/null 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "limit 20, reading aloud: status $status"
grep -qF "only 20 files may be open at once (ulimit -n), and reading aloud needs 32" "$work/err" ||
    fail "limit 20, reading aloud: $(cat "$work/err")"

# ----- A low soft limit under a higher hard one: raised, and the run goes on ----------
status=0
(ulimit -Sn 8 && exec "$velkorn" 15 "$work/text.txt" <"$work/return" >/dev/null 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "soft limit 8: status $status"
{
    start_screen_bytes 15
    header_bytes "$work/text.txt"
    printf 'a text that exists\r\n'
    end_bytes
} >"$work/shown"
expect_equal_files "error stream with a soft limit of 8" "$work/shown" "$work/err"

# ----- Descriptors taken by the parent ------------------------------------------------
# judge WHAT: the run in $work/err either showed the text whole, or ended with one
# line that names the shortage, or passed the text over and said why after the
# run; prints which ("shown", "text", "engine", "passed", ...).
judge() {
    local what=$1 errors
    errors=$(iconv -f CP932 -t UTF-8 -c "$work/err")
    [[ "$errors" != *"ファイルがありません"* ]] || fail "$what: a file that exists was said to be missing"
    [[ "$errors" != *"reinstall"* && "$errors" != *"check the sound setup"* ]] || fail "$what: $errors"
    if [[ "$errors" == *"a text that exists"* ]]; then
        [ "$(cat "$work/err")" = "$(cat "$work/shown")" ] || expect_equal_files "$what" "$work/shown" "$work/err"
        echo shown
    elif [[ "$errors" == *"リターンキーでスタート"*"velkorn: 1 file was passed over, as it could not be opened: the program has run out of file descriptors"* ]]; then
        # The engines started ahead took the descriptors the text had at the start.
        echo passed
    elif [[ "$errors" == "velkorn: "*"run out of file descriptors"* && $(wc -l <"$work/err") = 1 ]]; then
        case "$errors" in
        *"text.txt could not be opened"*) echo text ;;
        *"engine"*"could not be started"*) echo engine ;;
        *"sound device"*) echo sound ;;
        *) echo other ;;
        esac
    else
        fail "$what: neither the text nor the shortage: $errors"
    fi
}
named=""
for free in $(seq 1 10); do
    status=$(python3 "$source_dir/tests/terminal/lib/few_descriptors.py" 16 "$free" "$work/return" "$work/err" \
        "$velkorn" 15 "$work/text.txt")
    [ "$status" = 1 ] || fail "$free descriptors free: status $status"
    named+=" $(judge "$free descriptors free")"
done
[[ "$named" == *text* ]] || fail "no run named the shortage at the text's open:$named"
[[ "$named" == *shown* ]] || fail "no run showed the text:$named"

# Reading aloud: the screen is not read aloud when redirected, but the sound
# device and the engine are tried before anything is shown.
named=""
for free in $(seq 1 14); do
    status=$(python3 "$source_dir/tests/terminal/lib/few_descriptors.py" 32 "$free" "$work/return" "$work/err" \
        "${voice[@]}" "$velkorn" 15 "$work/text.txt")
    [ "$status" = 1 ] || fail "reading aloud, $free descriptors free: status $status"
    named+=" $(judge "reading aloud, $free descriptors free")"
done
[[ "$named" == *engine* ]] || fail "no run named the shortage at the engine's start:$named"
[[ "$named" == *shown* ]] || fail "no run read aloud showed the text:$named"
echo PASS
