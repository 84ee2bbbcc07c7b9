# Stops and continues on a terminal that reads slowly: each is taken, and
# standard error stays non-blocking.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" stops_on_slow_terminal || fail "see above"
echo PASS
