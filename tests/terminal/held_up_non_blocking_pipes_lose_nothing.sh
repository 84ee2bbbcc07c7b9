# Standard output and error on pipes that came non-blocking, read slowly: every
# byte arrives.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario non_blocking_pipes_lose_nothing
echo PASS
