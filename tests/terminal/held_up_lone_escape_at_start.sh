# A lone Escape ends the start prompt at once.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" lone_escape_at_start || fail "see above"
echo PASS
