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
# script(1) gives the program a terminal and records every byte sent to it.
(sleep 0.5; printf '\r') | LC_ALL=ja_JP.SJIS script -q -e -c "$(printf %q "$velkorn") 15 $name.txt" typescript \
    >/dev/null || status=$?
[ "${status:-0}" = 1 ] || fail "status ${status:-0}, not 1"
export LC_ALL=C
grep -qaF "$(sjis "ファイルは  ")$name.txt" typescript || fail "no header in Shift-JIS: $(od -c typescript | tail)"
grep -qaF "$(sjis "本文の一行")\\" typescript || fail "the text is not in Shift-JIS: $(od -c typescript | tail)"
