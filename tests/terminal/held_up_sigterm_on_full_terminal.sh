# SIGTERM while the terminal reads nothing and the program is held in its write:
# the run ends by the signal at once, and the screen is put right once the
# terminal reads; also where the program took the terminal as its controlling
# one (started by setsid).
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario sigterm_on_full_terminal
echo PASS
