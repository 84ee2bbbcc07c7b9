# Channels that hold the program up or go away, on a pseudo-terminal the test
# controls (see lib/pty_faults.py): a terminal that stops reading and SIGTERM, a
# terminal that goes away during the display, a stop and continue from outside,
# a lone Escape, and pipes that came non-blocking.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" || fail "see above"
echo PASS
