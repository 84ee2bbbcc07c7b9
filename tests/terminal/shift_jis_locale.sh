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
