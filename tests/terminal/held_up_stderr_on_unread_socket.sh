# Standard error on a socket nobody reads, which cannot be opened again: SIGTERM
# ends the run held in its write.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario stderr_on_unread_socket
echo PASS
