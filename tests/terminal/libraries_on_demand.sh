# The sound's and the voice's libraries are loaded when first needed: a run
# that only shows its text (every channel redirected, the start key from a
# pipe) has the dynamic loader map neither ALSA's nor MeCab's library. The
# loader's own log says what it initialised; libc among them shows that the log
# was written at all.
source "$(dirname "$0")/lib/tmux.bash"
sjis "一行目。" >"$work/text.txt"
printf '\n' >>"$work/text.txt"

status=0
printf '\r' | LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" "$velkorn" 15 "$work/text.txt" >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "status $status, not 1"
log=$(cat "$work"/loader.*)
grep -q 'calling init: .*/libc\.so\.6' <<<"$log" || fail "the loader's log names no libc: $log"
for library in libasound libmecab; do
    if grep -q "$library" <<<"$log"; then
        fail "a run that only shows its text loaded $library: $(grep "$library" <<<"$log")"
    fi
done
