# A stop and continue while the terminal is full: standard error stays
# non-blocking, and SIGTERM still ends the run at once with the screen put right.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario stop_while_terminal_full
echo PASS
