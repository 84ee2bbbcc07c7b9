# Redirected runs of one text in Shift-JIS, UTF-8 (with and without a byte
# order mark), EUC-JP and ISO-2022-JP: the error stream is the same record in
# every case, and the Shift-JIS file's bytes pass exactly as they are, even
# those that would be something else in another encoding (half-width katakana
# that read as EUC-JP, the PC-98's rows 85h and 86h, the IBM rows, bytes that
# are no character at all, escape sequences).
source "$(dirname "$0")/lib/tmux.bash"
cd "$work"

prose='　吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。
　何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。'
{ printf '%s\r\n' "$prose"; printf '\x1a'; printf '見えない'; } >text.utf8
iconv -f UTF-8 -t CP932 text.utf8 >text.sjis
iconv -f UTF-8 -t EUC-JP text.utf8 >text.eucjp
iconv -f UTF-8 -t ISO-2022-JP text.utf8 >text.jis
{ printf '\xef\xbb\xbf'; cat text.utf8; } >text.bom

record() {  # encoding: the error stream of a run on that encoding's file, named text.txt
    local status=0
    (cd "$1" && printf '\r' | "$velkorn" 15 text.txt >/dev/null 2>err) || status=$?
    [ "$status" = 1 ] || fail "$1: status $status, not 1"
}

for e in sjis utf8 bom eucjp jis; do
    mkdir "$e"
    mv "text.$e" "$e/text.txt"
    record "$e"
done
for e in utf8 bom eucjp jis; do
    expect_equal_files "the record of the $e file" sjis/err "$e/err"
done
# The text as the Shift-JIS file holds it up to the 1Ah: each line end as CR LF.
{ { sjis "$prose"; echo; } | sed 's/$/\r/'; printf '\e[>5l\e[>1l'; } >expected
tail -c "$(stat -c %s expected)" sjis/err >actual
expect_equal_files "the Shift-JIS record" expected actual

# Shift-JIS that other decoders would take: byte for byte, CR dropped, LF as CR LF.
{
    sjis "ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ"; printf '\n'
    printf '\x85\x40\x85\xde\x86\x41\x86\xa2\xfb\xfc\xfa\x40\xed\x40\x87\x40\n'
    printf '\x1b[31m'; sjis "赤い字"; printf '\x1b[m\x1b$B\x80\xa0\xfd\xff\n'
} >tricky.sjis
status=0
printf '\r' | "$velkorn" 15 tricky.sjis >/dev/null 2>err || status=$?
[ "$status" = 1 ] || fail "tricky.sjis: status $status, not 1"
sed 's/$/\r/' tricky.sjis >expected.body
printf '\e[>5l\e[>1l' >>expected.body
tail -c "$(stat -c %s expected.body)" err >actual.body
expect_equal_files "the tricky Shift-JIS file's record" expected.body actual.body
