# A terminal the user may not open again (after su): SIGTERM ends the run held
# in its write, and the screen is put right once the terminal reads.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario terminal_not_reopenable
echo PASS
