# The terminal goes away under the program (its tmux pane is killed): the
# program ends within a second, without spinning on the dead terminal, and
# leaves nothing running. Where it stands when the pane goes: blocked on a FIFO
# that is still open but sends nothing, in the middle of writing a long file to
# the terminal, and waiting at the start prompt.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"
source "$(dirname "$0")/lib/fault.bash"
for i in $(seq 1 20000); do printf 'line %d of a long text to show\n' "$i"; done >"$work/long.txt"

# cpu_ticks PID: user and system time the process has used, in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

# check_gone WHAT PID SESSION: the program ended within a second of the pane's
# end, and nothing is left of the pane's session (the shell of the pane, the
# program, anything either started), zombies aside.
check_gone() {
    local what=$1 pid=$2 session=$3 before after left p i
    before=$(cpu_ticks "$pid")
    if ! gone_within 1000 "$pid"; then
        after=$(cpu_ticks "$pid")
        kill -KILL "$pid" 2>/dev/null || true
        fail "$what: still running a second after the terminal went ($((after - before)) ticks of CPU in that second)"
    fi
    # The rest of the session goes within seconds (the hang-up takes a moment
    # to reach each process on a loaded machine).
    for ((i = 0; i < 100; i++)); do
        left=""
        for p in $(pgrep -s "$session" || true); do
            [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = Z ] || left+=" $p"
        done
        [ -z "$left" ] && return 0
        sleep 0.05
    done
    fail "$what: left running:$(ps -o pid=,args= -p "${left# }")"
}

# kill_pane_under_program WHAT: ends the pane the program runs in, then checks.
kill_pane_under_program() {
    local pid session
    pid=$(cat "$work/pid")
    session=$(ps -o sid= -p "$pid" | tr -d ' ')
    tm kill-pane -t test
    check_gone "$1" "$pid" "$session"
}

# ----- Blocked on a FIFO ----------------------------------------------------------
make_feed text.fifo
run_script_in_pane 80 25 "velkorn 15 text.fifo"
open_feed text.fifo
feed 'first line\n'
wait_for "リターンキーでスタート"
keys Enter
wait_for "first line"
kill_pane_under_program "blocked on a FIFO"
close_feed

# ----- Writing a long file ------------------------------------------------------------
stop_server
rm -f "$work/pid"
run_script_in_pane 80 25 "velkorn 15 long.txt"
wait_for "リターンキーでスタート"
keys Enter
wait_for "of a long text"
kill_pane_under_program "writing a long file"

# ----- At the start prompt ------------------------------------------------------------
stop_server
rm -f "$work/pid"
run_script_in_pane 80 25 "velkorn 15 long.txt"
wait_for "リターンキーでスタート"
kill_pane_under_program "at the start prompt"
