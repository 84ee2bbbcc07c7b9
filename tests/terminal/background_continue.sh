# Stopped from outside and continued in the background (kill -TSTP, then bg in
# the shell): the program leaves the screen and the keys to the shell while it
# is in the background, and fg brings its screen back, its keys working.
source "$(dirname "$0")/lib/tmux.bash"
cd "$work"
printf 'one line\n' >a.txt
cat >"$work/tmux.conf" <<'CONF'
set -g status off
set -g escape-time 0
CONF
tm -u -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s test "cd $(printf %q "$work"); PS1='shell> ' exec bash --norc -i"
wait_for "shell>"
keys "sh -c 'echo \$\$ >pid; exec \"\$0\" 15 a.txt' $(printf %q "$velkorn")" Enter
wait_for "リターンキーでスタート"
pid=$(cat pid)
kill -TSTP "$pid"
for _ in $(seq 1 100); do [ "$(awk '{print $3}' /proc/$pid/stat)" = T ] && break; sleep 0.02; done
[ "$(awk '{print $3}' /proc/$pid/stat)" = T ] || fail "SIGTSTP did not stop the program"
# sleeps: how often the program's main thread has gone to sleep so far.
sleeps() {
    awk '/^voluntary_ctxt_switches:/ {print $2}' "/proc/$pid/task/$pid/status"
}
keys "clear; echo background-mark; bg" Enter
wait_for "background-mark"
for _ in $(seq 1 500); do [ "$(awk '{print $3}' /proc/$pid/stat)" != T ] && break; sleep 0.01; done
[ "$(awk '{print $3}' /proc/$pid/stat)" != T ] || fail "bg did not continue the program"
# Continued, it looks every quarter of a second whether it is in the foreground
# again, sleeping in between: once it has slept three times more, it has acted
# on being continued and looked more than once. What it wrote by then is on the
# screen once a line the shell writes after it is.
slept=$(sleeps)
for _ in $(seq 1 500); do [ "$(sleeps)" -ge $((slept + 3)) ] && break; sleep 0.01; done
[ "$(sleeps)" -ge $((slept + 3)) ] || fail "the program did not wake in the background"
keys "echo later-mark" Enter
wait_for "later-mark"
screen | grep -qF "VELKORN" && fail "the program drew its screen while in the background"
keys "fg" Enter
wait_for "リターンキーでスタート"
keys Escape
for _ in $(seq 1 100); do [ -e "/proc/$pid" ] || break; sleep 0.02; done
[ ! -e "/proc/$pid" ] || fail "Escape after fg did not end the program"

echo PASS
