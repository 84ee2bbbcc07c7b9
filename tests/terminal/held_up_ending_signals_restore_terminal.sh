# Every signal whose default ends a process restores the terminal first and
# then ends the run by that signal.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario ending_signals_restore_terminal
echo PASS
