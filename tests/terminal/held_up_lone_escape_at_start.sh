# A lone Escape ends the start prompt at once.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario lone_escape_at_start
echo PASS
