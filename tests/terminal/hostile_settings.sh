# A setting that holds escape sequences, C1 controls or bytes that are not UTF-8
# is shown in the sentence that refuses it with those bytes as visible \xNN:
# nothing of it reaches the terminal as a control (the title, the alternate
# screen, the mouse mode and the clipboard stay as they were).
source "$(dirname "$0")/lib/tmux.bash"
cd "$work"
printf 'A\n' >a.txt

# variable | value (printf %b) | what the sentence must hold | other settings
while IFS='|' read -r variable value shown others; do
    [ -n "$variable" ] || continue
    status=0
    env $others "$variable=$(printf '%b' "$value")" "$velkorn" 15 a.txt </dev/null >out 2>err || status=$?
    [ "$status" = 1 ] || fail "$variable: status $status, not 1"
    grep -qF -- "$shown" err || fail "$variable: the sentence does not show $shown: $(od -An -c err)"
    # Nothing but printable ASCII and UTF-8 characters other than C1, and the line end.
    if LC_ALL=C grep -qP '[\x00-\x09\x0B-\x1F\x7F]|\xC2[\x80-\x9F]' err; then
        fail "$variable: control bytes reached the error stream: $(od -An -tx1 err)"
    fi
    iconv -f UTF-8 -t UTF-8 err >/dev/null 2>&1 || fail "$variable: the sentence is not UTF-8: $(od -An -tx1 err)"
done <<'TABLE'
VELKORN_SPEECH_DEVICE|missing/\e]2;HIJACKED\a|device missing/\x1B]2;HIJACKED\x07: No such file|
VELKORN_SOUND_FILE|missing/\e]2;HIJACKED\a|VELKORN_SOUND_FILE is missing/\x1B]2;HIJACKED\x07, which|
VELKORN_FILE_ENCODING|UTF-8\e]2;HIJACKED\a|"UTF-8\x1B]2;HIJACKED\x07" (iconv|
VELKORN_VOICE|\e[?1049h\e[?1000h|VELKORN_VOICE is \x1B[?1049h\x1B[?1000h, but|
VELKORN_VOICE|\xc2\x9b?1049h|is \xC2\x9B?1049h, but|
VELKORN_VOICE|\x9b?1049h\x7f\xff\xe3\x81|is \x9B?1049h\x7F\xFF\xE3\x81, but|
VELKORN_VOICE|声\ttab|is 声\x09tab, but|
VELKORN_VOICE_RATE|\e]52;c;SElKQUNLRUQ=\a|VELKORN_VOICE_RATE is \x1B]52;c;SElKQUNLRUQ=\x07, but|VELKORN_VOICE=jtalk
VELKORN_JTALK|\e]52;c;SElKQUNLRUQ=\a|VELKORN_JTALK is \x1B]52;c;SElKQUNLRUQ=\x07, which|VELKORN_VOICE=jtalk
VELKORN_JTALK_DICTIONARY|/none\e[2J|dictionary in /none\x1B[2J, which|VELKORN_VOICE=jtalk
VELKORN_JTALK_VOICE|/none\e]2;HIJACKED\e\\|voice /none\x1B]2;HIJACKED\x1B\, which|VELKORN_VOICE=jtalk
VELKORN_FILE_ENCODING|\e[?1049h\e]2;HIJACKED\a|"\x1B[?1049h\x1B]2;HIJACKED\x07" (iconv|
TABLE
