# Standard output and error on pipes that came non-blocking, read slowly: every
# byte arrives.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" non_blocking_pipes_lose_nothing || fail "see above"
echo PASS
