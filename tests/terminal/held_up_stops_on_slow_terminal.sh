# Stops and continues on a terminal that reads slowly: each is taken, and
# standard error stays non-blocking.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario stops_on_slow_terminal
echo PASS
