# The man page as man shows it in a UTF-8 locale: every example is there byte
# for byte as it must be typed, typed into bash it gives the program the
# pattern it means (ending in a full-width space), the page says so in words,
# and the sample's example, run as shown, signals its paragraphs.
source "$(dirname "$0")/lib/tmux.bash"

page="$source_dir/docs/velkorn.1"
# Piped, man passes the page through col, which turns a full-width space into
# two ASCII spaces: what a reader who saves or pipes the page gets.
MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" || fail "man failed"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the man page renders with warnings"; }

# The examples' command lines, as shown (the indentation taken off).
sed -n '/^EXAMPLES/,/^SEE ALSO/p' "$work/man.txt" | grep -E '^ +(VELKORN_[A-Z_]+=[^ ]+ )?velkorn ' |
    sed -E 's/^ +//' >"$work/examples"
pattern_example='velkorn 15T "/D。^"$'\''\u3000'\'' book.txt'
for expected in \
    "$pattern_example" \
    'velkorn 15T "/D。^"$'\''\u3000'\'' BOOK.TXT' \
    'velkorn 1T "/D。^"$'\''\u3000'\'' /usr/share/doc/velkorn/examples/sample.txt' \
    'VELKORN_SPEECH_DEVICE=frames.bin velkorn 5 /d^^ chapter1.txt chapter2.txt'; do
    grep -qxF -- "$expected" "$work/examples" || { cat "$work/examples" >&2; fail "no example reads: $expected"; }
done
# The words, wherever man breaks and justifies the lines.
tr '\n' ' ' <"$work/man.txt" | sed -E 's/- +/-/g; s/ +/ /g' >"$work/words"
grep -q 'pattern ends with a full-width space' "$work/words" ||
    fail "the page does not say the pattern ends with a full-width space"
tr -d '\n ' <"$work/man.txt" | grep -q 'パターンの最後の文字は全角スペース' || fail "the Japanese example does not say so"

# Each example typed into bash: the arguments the program gets.
while IFS= read -r example; do
    bash -c 'velkorn() { printf "%s\n" "$@"; }; '"$example" >"$work/arguments" || fail "bash refuses: $example"
    case $example in
    *'/D。^'*)
        printf '/D。^\xe3\x80\x80\n' >"$work/want"
        sed -n 2p "$work/arguments" >"$work/got"
        expect_equal_files "the pattern typed from \"$example\"" "$work/want" "$work/got"
        ;;
    esac
done <"$work/examples"

# The sample's example as shown, on the sample the package ships: the pattern
# finds its paragraphs (each one sends three frames to the speech device).
example=$(grep -F 'examples/sample.txt' "$work/examples")
example=${example/\/usr\/share\/doc\/velkorn\/examples\/sample.txt/$source_dir/samples/sample.txt}
export VELKORN_SPEECH_DEVICE="$work/frames"
status=0
printf '\r' | bash -c "velkorn() { $(printf %q "$velkorn") \"\$@\"; }; $example" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "the sample's example ended with status $status"
[ -s "$work/frames" ] || fail "the sample's example signalled no paragraph"
echo PASS
