# In a Shift-JIS locale the arguments pass through unchanged (a file named in
# Shift-JIS is found) and the terminal gets code page 932: the text's pairs as
# they are, the screen font's yen sign as the locale writes it.
source "$(dirname "$0")/lib/tmux.bash"
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
localedef -f SHIFT_JIS -i ja_JP "$LOCPATH/ja_JP.SJIS" 2>/dev/null || [ -d "$LOCPATH/ja_JP.SJIS" ] ||
    fail "cannot make the Shift-JIS locale"
name=$(sjis "日本")  # the file's name, in Shift-JIS
{ sjis "本文の一行"; printf '\\\r\n'; } >"$work/$name.txt"

cd "$work"
# script(1) gives the program a terminal and records every byte sent to it, at
# once (-f). Return is typed once the start prompt is there; if it never comes,
# Escape ends the run.
prompt=$(sjis "リターンキーでスタート")
press_return_at_prompt() {
    local i
    for ((i = 0; i < 1000; i++)); do
        if LC_ALL=C grep -qaF -- "$prompt" typescript 2>/dev/null; then
            printf '\r'
            return
        fi
        sleep 0.01
    done
    : >no_prompt
    printf '\e'
}
press_return_at_prompt | LC_ALL=ja_JP.SJIS script -q -e -f -c "$(printf %q "$velkorn") 15 $name.txt" typescript \
    >/dev/null || status=$?
export LC_ALL=C
[ ! -e no_prompt ] || fail "the start prompt never came: $(od -c typescript | tail)"
[ "${status:-0}" = 1 ] || fail "status ${status:-0}, not 1"
grep -qaF "$(sjis "ファイルは  ")$name.txt" typescript || fail "no header in Shift-JIS: $(od -c typescript | tail)"
grep -qaF "$(sjis "本文の一行")\\" typescript || fail "the text is not in Shift-JIS: $(od -c typescript | tail)"

# A pattern typed in Shift-JIS matches its character in either row of code page
# 932: 髙 typed as Windows writes it (FBFCh) in a PC-98 text (EEE0h), and the
# other way round; the text is shown byte for byte.
for pair in 'fbfc eee0' 'eee0 fbfc'; do
    read -r typed written <<<"$pair"
    pattern=$(printf "\\x${typed:0:2}\\x${typed:2:2}")
    { sjis "本文の一行、"; printf "\\x${written:0:2}\\x${written:2:2}"; sjis "橋さん。"; printf '\n'; } >"$work/rows.txt"
    rm -f "$work/frames"
    status=0
    printf '\r' | VELKORN_SPEECH_DEVICE="$work/frames" LC_ALL=ja_JP.SJIS "$velkorn" 15 "/d$pattern" "$work/rows.txt" \
        >/dev/null 2>"$work/shown" || status=$?
    [ "$status" = 1 ] || fail "pattern $typed on $written: status $status"
    [ -s "$work/frames" ] || fail "the pattern typed as $typed does not match the text's $written"
    grep -qaF "$(sed 's/$/\r/' "$work/rows.txt")" "$work/shown" || fail "the text with $written is not shown as it is"
done
echo PASS
