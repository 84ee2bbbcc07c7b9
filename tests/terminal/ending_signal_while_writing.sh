# Ctrl-C while the text goes to an error stream that never holds a write up (a
# regular file, the null device): every byte is taken whole at once, so the
# program never waits, and the signal must be acted on at the writes
# themselves. The text is far longer than what the bound lets it write.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
cd "$work"
# Sparse: a gigabyte of NUL bytes that takes no room on the disk, and a
# quarter of an hour or more to show.
truncate -s 1G long.txt

# written PID: how many write calls PID has made.
written() {
    awk '/^syscw:/ {print $2}' "/proc/$1/io" 2>/dev/null || echo 0
}

for target in "$work/err" /dev/null; do
    printf '\r' | "$velkorn" 15 long.txt >out 2>"$target" &
    pid=$!
    for _ in $(seq 1 500); do [ "$(written "$pid")" -gt 10000 ] && break; sleep 0.01; done
    [ "$(written "$pid")" -gt 10000 ] || fail "$target: the text was not being written"
    kill -INT "$pid"
    if ! gone_within 5000 "$pid"; then
        kill -KILL "$pid"
        fail "$target: still writing 5 s after SIGINT"
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" = 130 ] || fail "$target: status $status, not that of SIGINT"
done
