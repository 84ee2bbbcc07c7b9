# A stop from outside while the program's terminal is a tmux pane whose one
# client writes into a pipe nobody reads, and is then detached: the program
# stops, goes on after the continue, shows its text to the end and leaves the
# pane's terminal as it found it; the stuck client holds none of it up.
source "$(dirname "$0")/lib/tmux.bash"
command -v script >/dev/null || fail "script is not installed (scripts/setup.sh installs bsdutils)"

seq -f "line %.0f of a long text" 1 200000 >"$work/long.txt"
printf 'the last line\n' >>"$work/long.txt"
run_script_in_pane 80 25 "stty -g >mode.before; velkorn 15 long.txt; s=\$?; stty -g >mode.after; (exit \$s)"
wait_for "リターンキーでスタート"
pid=$(cat "$work/pid")

# The client: attached through a terminal of script's, whose output goes into a
# FIFO that this shell holds open and never reads, so that it fills.
mkfifo "$work/client.fifo"
exec 7<>"$work/client.fifo"
# A client needs a terminal type; the tests start with none.
TERM=xterm-256color script -qfec "tmux -S $(printf %q "$socket") attach -t test" /dev/null >"$work/client.fifo" 2>/dev/null &
client=$!
# Blocked in its write, the client ends only by SIGKILL, and the tmux server
# only once it has.
trap 'kill -KILL "$client" 2>/dev/null || true; cleanup' EXIT
for ((i = 0; i < 500; i++)); do
    [ -n "$(tm list-clients 2>/dev/null)" ] && break
    sleep 0.01
done
[ -n "$(tm list-clients)" ] || fail "the client never attached"

keys Enter
wait_for "of a long text" 30
tm detach-client -a 2>/dev/null || tm detach-client 2>/dev/null || true

state() { awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone; }
# until_state STATE: whether the program reaches STATE within 10 s.
until_state() {
    local want=$1 i
    for ((i = 0; i < 1000; i++)); do
        [ "$(state)" = "$want" ] && return 0
        sleep 0.01
    done
    return 1
}
kill -TSTP "$pid"
until_state T || fail "the program did not stop (state $(state))"
kill -CONT "$pid"
for ((i = 0; i < 1000; i++)); do
    [ "$(state)" != T ] && break
    sleep 0.01
done
[ "$(state)" != T ] || fail "the program did not go on after the continue"
[ "$(wait_for_end 60)" = 1 ] || fail "the run did not end with status 1"
wait_for "the last line"
wait_for_file mode.after
cmp -s "$work/mode.before" "$work/mode.after" || fail "the pane's terminal mode was not restored: $(diff "$work/mode.before" "$work/mode.after")"
kill -KILL "$client" 2>/dev/null || true
wait "$client" 2>/dev/null || true
exec 7<&-
echo PASS
