# An ending signal while a file is being shown (the file has hidden the cursor
# and set a colour) ends the program with the terminal as it was found: mode,
# cursor and attributes; the program dies of that signal. SIGTERM, SIGHUP and
# SIGQUIT are acted on where the program stands, a crash from its handler (but in
# a sanitizer build, which leaves crashes to the sanitizer's report).
source "$(dirname "$0")/lib/tmux.bash"
signals=(TERM HUP QUIT)
[ "${VELKORN_SANITIZED:-0}" = 1 ] || signals+=(SEGV)
{
    printf '\e[>5h\e[31m'
    for i in $(seq 1 200); do printf 'line %d x\r\n' "$i"; done
} >"$work/long.txt"

# The program as the pane's foreground job, with its parent recording how it
# ended ("signal N" or "exit N" in $work/ended): a status of 128 + N alone
# cannot tell a death by the signal from an exit that gives the same number.
# Python ignores SIGPIPE, which a program started from it would inherit.
cat >"$work/ended_by.py" <<'PYTHON'
import os
import signal
import sys

child = os.fork()
if child == 0:
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    with open("pid", "w") as f:
        f.write(f"{os.getpid()}\n")
    os.execv(sys.argv[1], sys.argv[1:])
_, status = os.waitpid(child, 0)
with open("ended", "w") as f:
    f.write(f"signal {os.WTERMSIG(status)}\n" if os.WIFSIGNALED(status) else f"exit {os.WEXITSTATUS(status)}\n")
sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
PYTHON

for signal in "${signals[@]}"; do
    stop_server
    rm -f "$work/status" "$work/pid" "$work/after" "$work/ended"
    # Each "x" gives a paragraph signal with its half-second wait: the display is slow.
    run_script_in_pane 80 25 "stty -a >before; python3 ended_by.py $(printf %q "$velkorn") 15 /dx long.txt; s=\$?; stty -a >after; printf 'AFTER\\n'; (exit \$s)"
    wait_for "リターンキーでスタート"
    keys Enter
    wait_for "line 2 x"
    [ "$(pane_value '#{cursor_flag}')" = 0 ] || fail "$signal: the file did not hide the cursor"
    kill -"$signal" "$(cat "$work/pid")"
    status=$(wait_for_end)
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$signal: status $status"
    [ "$(cat "$work/ended")" = "signal $(kill -l "$signal")" ] ||
        fail "$signal: the program was not ended by the signal: $(cat "$work/ended")"
    cmp -s "$work/before" "$work/after" || fail "$signal: stty -a differs: $(diff "$work/before" "$work/after")"
    [ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "$signal: cursor hidden afterwards"
    wait_for "AFTER"
    screen_with_attributes | grep -F "AFTER" | grep -qvF $'\e[31m' || fail "$signal: AFTER is not in the normal colour"
done
