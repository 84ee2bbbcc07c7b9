# The error stream a pseudo-terminal's master side: the text reaches its other
# side, and SIGTERM ends the run when that side reads nothing.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario stderr_on_master_side
echo PASS
