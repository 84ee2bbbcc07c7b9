# Standard output is written at once on a character device that is not a
# terminal (the null device here), as on the console; redirected to a file or a
# pipe it is collected in 512-byte blocks, written at the end. What shows it: the
# write(2) calls on fd 1 in a trace of a run with three paragraph signals, each of
# which writes " ESC[1D" to standard output.
source "$(dirname "$0")/lib/tmux.bash"
cd "$work"
printf 'one x\ntwo x\nthree x\n' >text.txt

# writes_to_standard_output REDIRECTION: the trace's count of writes to fd 1.
writes_to_standard_output() {
    rm -f trace
    printf '\r' | eval "strace -qq -e trace=write -e signal=none -o trace \"\$velkorn\" 15 /dx text.txt 2>/dev/null $1" || true
    grep -c '^write(1,' trace || true
}

# redirection ; writes ; what it is
while IFS=';' read -r redirection expected what; do
    got=$(writes_to_standard_output "$redirection")
    [ "$got" = "$expected" ] || fail "standard output on $what: $got writes, not $expected"
done <<'TABLE'
>/dev/null;3;the null device
>out;1;a file
| cat >/dev/null;1;a pipe
TABLE
